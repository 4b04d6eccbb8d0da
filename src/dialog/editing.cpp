// The grid's edit notifications: a person's edit of a start date is handed to
// the engine (periods/start_edit.h), whose answer is written back to the cells
// and the edit record. An edit left open is ended before a control acts on
// the grid, and the person is told of typing that was not taken.
#include <optional>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/start_edit.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::dialog {

void frmFiscal::qr_CellEvent(int32_t code, int32_t row, int32_t col, int32_t source) {
  if (source != platform::kSourceUser) return;

  if (code == platform::kCellEditStart) {
    qr.SetTag(qr.Cell(row, col).CellText());
    return;
  }
  if (code != platform::kCellEditEnd) return;
  m_bEditRefused = false;

  platform::GridEditor& editor = qr.Editor();
  // The grid answers for a cell it does not have.
  qr.Cell(row, col);
  if (row != 2) qr.Cell(2, col);
  std::vector<periods::StartCell> column;
  const int32_t rows = qr.RowCount();
  for (int32_t r = 1; r <= rows; ++r) column.push_back({qr.Cell(r, col).CellText(), qr.Cell(r, col).CellData()});

  const std::optional<periods::StartEdit> edit =
      periods::EditStart(column, row, editor.EditText(), qr.Tag(), CurrentEditRecord());
  if (!edit) {
    m_bEditRefused = editor.EditText() != qr.Tag();
    editor.SetEditText(qr.Tag());  // refused: nothing but the editor changes
    return;
  }
  if (edit->priorEnd) qr.Cell(row - 1, col).SetCellData(platform::Variant(*edit->priorEnd));
  SetEditRecord(edit->record);
  qr.Cell(row, col).SetCellText(edit->newDate);
  for (std::size_t k = 0; k < edit->laterStarts.size(); ++k) {
    qr.Cell(row + 1 + static_cast<int32_t>(k), col).SetCellText(platform::DateToText(edit->laterStarts[k]));
  }
}

// The edit ends while the grid still shows the year, the layout and the
// locks it was typed into: every handler that changes them calls this first.
// Enter puts refused typing back where the person sees it; the action that
// follows would hide that, so it is told.
void frmFiscal::FinishOpenEdit() {
  if (!qr.IsEditing()) return;
  const int32_t row = qr.EditRow();
  const std::string typed = qr.Editor().EditText();
  m_bEditRefused = false;
  qr.Editor().CommitEdit(true);
  if (!m_bEditRefused) return;
  m_bEditRefused = false;
  const std::string kept = row <= qr.RowCount() ? qr.Cell(row, 2).CellText() : std::string();
  ShowWarning(
      localisation::FormatResString("第%1期开始时间“%2”不是可用的日期，未采用，仍为%3。",
                                    {platform::Variant(row - 1), platform::Variant(typed), platform::Variant(kept)}));
}

void frmFiscal::TellDroppedEdit(int32_t row, const std::string& typed) {
  ShowWarning(localisation::FormatResString(
      "第%1期开始时间的输入“%2”未采用：输入结束前该期已锁定、表格已停用或已显示其他日期。请重新输入。",
      {platform::Variant(row - 1), platform::Variant(typed)}));
}

periods::EditRecord frmFiscal::CurrentEditRecord() const {
  return {m_lChangedRow, m_dtOldBegin, m_dtOldEnd, m_dtNewBegin, m_dtNewEnd};
}

void frmFiscal::SetEditRecord(const periods::EditRecord& record) {
  m_lChangedRow = record.changedRow;
  m_dtOldBegin = record.oldBegin;
  m_dtOldEnd = record.oldEnd;
  m_dtNewBegin = record.newBegin;
  m_dtNewEnd = record.newEnd;
}

void frmFiscal::ClearEditRecord() {
  SetEditRecord({});
}

}  // namespace ostrel::dialog
