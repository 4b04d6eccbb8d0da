// The grid's edit notifications: a person's edit of a start date is handed to
// the engine (periods/start_edit.h) with the year shown, which takes the
// answer; the cells then show it. An edit left open is ended before a control
// acts on the grid, and the person is told of typing that was not taken.
#include <algorithm>
#include <optional>
#include <string>

#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/start_edit.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::dialog {

namespace {

constexpr int32_t kStartColumn = 2;

}  // namespace

// The typed text and the cell's text when the edit began (the grid's tag) are
// what arrives from the grid; everything else the edit needs is the year
// shown. Only a start date is edited.
void frmFiscal::qr_CellEvent(int32_t code, int32_t row, int32_t col, int32_t source) {
  if (source != platform::kSourceUser) return;

  if (code == platform::kCellEditStart) {
    qr.SetTag(qr.Cell(row, col).CellText());
    return;
  }
  if (code != platform::kCellEditEnd) return;
  m_bEditRefused = false;

  platform::GridEditor& editor = qr.Editor();
  qr.Cell(row, col);  // the grid answers for a cell it does not have
  const int32_t period = PeriodOfRow(row);
  const std::optional<periods::StartEdit> edit =
      col == kStartColumn ? periods::EditStart(m_shownYear, period, editor.EditText(), qr.Tag()) : std::nullopt;
  if (!edit) {
    m_bEditRefused = editor.EditText() != qr.Tag();
    editor.SetEditText(qr.Tag());  // refused: nothing but the editor changes
    return;
  }
  m_shownYear.Take(period, *edit);
  ShowPeriodCells(std::max(1, period - 1));  // the end before it moves too
}

// The edit ends while the grid still shows the year, the layout and the
// locks it was typed into: every handler that changes them calls this first.
// Enter puts refused typing back where the person sees it; the action that
// follows would hide that, so it is told.
void frmFiscal::FinishOpenEdit() {
  if (!qr.IsEditing()) return;
  const int32_t period = PeriodOfRow(qr.EditRow());
  const std::string typed = qr.Editor().EditText();
  m_bEditRefused = false;
  qr.Editor().CommitEdit(true);
  if (!m_bEditRefused) return;
  m_bEditRefused = false;
  const std::string kept = period >= 1 && period <= m_shownYear.Count()
                               ? platform::DateToText(m_shownYear.Period(period).start)
                               : std::string();
  ShowWarning(
      localisation::FormatResString("第%1期开始时间“%2”不是可用的日期，未采用，仍为%3。",
                                    {platform::Variant(period), platform::Variant(typed), platform::Variant(kept)}));
}

void frmFiscal::TellDroppedEdit(int32_t row, const std::string& typed) {
  ShowWarning(localisation::FormatResString(
      "第%1期开始时间的输入“%2”未采用：输入结束前该期已锁定、表格已停用或已显示其他日期。请重新输入。",
      {platform::Variant(PeriodOfRow(row)), platform::Variant(typed)}));
}

periods::EditRecord frmFiscal::CurrentEditRecord() const {
  return m_shownYear.Record();
}

void frmFiscal::SetEditRecord(const periods::EditRecord& record) {
  m_shownYear.SetRecord(record);
}

void frmFiscal::ClearEditRecord() {
  m_shownYear.ClearRecord();
}

}  // namespace ostrel::dialog
