#include "platform/period_grid.h"

#include <string>
#include <utility>

#include "platform/error.h"

namespace ostrel::platform {

namespace {

constexpr const char* kSource = "PeriodGrid";
// The option object holds a handful of settings; a larger item is a caller's
// mistake, not a reason to grow the table.
constexpr int32_t kOptionItems = 64;

[[noreturn]] void ThrowSubscript(ComposedText what) {
  throw Error(kErrSubscript, std::move(what), kSource);
}

}  // namespace

// --- GridCell ---

std::string GridCell::CellText() const {
  return m_grid->At(m_row, m_col).text;
}

void GridCell::SetCellText(const std::string& text) {
  m_grid->At(m_row, m_col).text = text;
  m_grid->CellWritten(m_row, m_col);
}

void GridCell::SetCellText(const Date& date) {
  SetCellText(DateToText(date));
}

void GridCell::SetCellText(int64_t number) {
  SetCellText(std::to_string(number));
}

void GridCell::SetCellText(const Variant& value) {
  SetCellText(value.IsNull() ? std::string() : value.ToText());
}

// The reference points into the grid's own storage: it shows later writes to the cell and ends
// with the row when SetRowCount removes it.
const Variant& GridCell::CellData() const {
  return m_grid->At(m_row, m_col).data;
}

void GridCell::SetCellData(const Variant& data) {
  m_grid->At(m_row, m_col).data = data;
  m_grid->NotifyChanged();
}

bool GridCell::CellLocked() const {
  return m_grid->At(m_row, m_col).locked;
}

void GridCell::SetCellLocked(bool locked) {
  m_grid->At(m_row, m_col).locked = locked;
  m_grid->NotifyChanged();
}

bool GridCell::CellMarked() const {
  return m_grid->At(m_row, m_col).marked;
}

void GridCell::SetCellMarked(bool marked) {
  m_grid->At(m_row, m_col).marked = marked;
  m_grid->NotifyChanged();
}

// --- GridEditor ---

const std::string& GridEditor::EditText() const {
  return m_grid->m_editText;
}

void GridEditor::SetEditText(std::string text) {
  // Works during code 3 too: EndEdit reads m_editText only after the handler returns, so the
  // handler can replace what the cell will take.
  m_grid->m_editText = std::move(text);
  m_grid->NotifyChanged();
}

void GridEditor::CommitEdit(bool accept) {
  if (!m_grid->m_editing || m_grid->m_endingEdit) return;
  if (accept) {
    m_grid->EndEdit();
  } else {
    m_grid->CancelEdit();
  }
}

// --- PeriodGrid ---

PeriodGrid::PeriodGrid(std::string name) : Control(std::move(name), ControlKind::Grid), m_rows(1), m_editor(*this) {
  for (auto& row : m_rows) row.resize(kColumns);
}

void PeriodGrid::SetRowCount(int32_t rows) {
  if (rows < 0) {
    throw Error(kErrInvalidCall, ErrorText("行数不能为负：%1", {std::to_string(rows)}), kSource);
  }
  if (m_editing && !m_endingEdit && m_editRow > rows) DropEdit();
  std::size_t old = m_rows.size();
  m_rows.resize(static_cast<std::size_t>(rows));
  for (std::size_t r = old; r < m_rows.size(); ++r) m_rows[r].resize(kColumns);
  Changed();
}

float PeriodGrid::ColWidth(int32_t col) const {
  if (col < 1 || col > kColumns) ThrowSubscript(ErrorText("下标越界：列 %1", {std::to_string(col)}));
  return m_colWidth[col - 1];
}

void PeriodGrid::SetColWidth(int32_t col, float twips) {
  if (col < 1 || col > kColumns) ThrowSubscript(ErrorText("下标越界：列 %1", {std::to_string(col)}));
  m_colWidth[col - 1] = twips;
  Changed();
}

GridCell PeriodGrid::Cell(int32_t row, int32_t col) {
  // The result is dropped; the call makes a bad position fail here rather than at the first use of
  // the handle.
  At(row, col);
  return GridCell(*this, row, col);
}

int32_t PeriodGrid::Option(int32_t item) const {
  if (item < 0 || item >= kOptionItems) ThrowSubscript(ErrorText("下标越界：选项 %1", {std::to_string(item)}));
  // The table grows only on write: after SetOption(5, 1) on a new grid it has six items, Option(9)
  // reads 0 and Option(64) fails.
  return static_cast<std::size_t>(item) < m_options.size() ? m_options[static_cast<std::size_t>(item)] : 0;
}

void PeriodGrid::SetOption(int32_t item, int32_t value) {
  if (item < 0 || item >= kOptionItems) ThrowSubscript(ErrorText("下标越界：选项 %1", {std::to_string(item)}));
  auto index = static_cast<std::size_t>(item);
  if (index >= m_options.size()) m_options.resize(index + 1, 0);
  m_options[index] = value;
  Changed();
}

void PeriodGrid::SelectRow(int32_t row) {
  m_selectedRow = row;
  ++m_selections;
  Changed();
}

void PeriodGrid::SetFocus() {
  m_focused = true;
  Changed();
}

bool PeriodGrid::BeginEdit(int32_t row, int32_t col) {
  if (m_endingEdit) return false;
  if (m_editing) EndEdit();
  if (!Enabled() || col != 2 || row < 2 || row > RowCount()) return false;
  if (At(row, col).locked) return false;

  m_editing = true;
  m_editRow = row;
  m_editCol = col;
  m_editText = At(row, col).text;
  m_cellRewrittenByCode = false;
  Changed();
  try {
    if (CellEvent) CellEvent(kCellEditStart, row, col, kSourceUser);
  } catch (...) {
    m_editing = false;
    Changed();
    throw;
  }
  // The start handler may have rewritten the cell; the editor opens on what
  // the cell holds now.
  if (m_editing && row <= RowCount()) {
    m_editText = At(row, col).text;
    m_editBegunWith = m_editText;
    m_cellRewrittenByCode = false;
  }
  return m_editing;
}

void PeriodGrid::TypeText(std::string text) {
  if (!m_editing || m_endingEdit) return;
  m_editText = std::move(text);
  Changed();
}

void PeriodGrid::EndEdit() {
  if (!m_editing || m_endingEdit) return;
  const int32_t row = m_editRow;
  const int32_t col = m_editCol;
  // What was typed belongs to the cell as it was: a grid that no longer lets
  // the person edit it, or that shows other dates there now, does not take it.
  if (!Enabled() || At(row, col).locked || m_cellRewrittenByCode) {
    DropEdit();
    return;
  }

  m_endingEdit = true;
  m_cellWrittenDuringEnd = false;
  try {
    if (CellEvent) CellEvent(kCellEditEnd, row, col, kSourceUser);
  } catch (...) {
    m_editing = false;
    m_endingEdit = false;
    Changed();
    throw;
  }
  // The handler may have shrunk the grid under the edited cell.
  if (!m_cellWrittenDuringEnd && row <= RowCount()) At(row, col).text = m_editText;
  m_editing = false;
  m_endingEdit = false;
  Changed();
}

void PeriodGrid::CancelEdit() {
  if (!m_editing || m_endingEdit) return;
  m_editing = false;
  Changed();
}

void PeriodGrid::DropEdit() {
  if (!m_editing || m_endingEdit) return;
  const int32_t row = m_editRow;
  const int32_t col = m_editCol;
  const std::string typed = m_editText;
  m_editing = false;
  Changed();
  if (typed != m_editBegunWith && EditDropped) EditDropped(row, col, typed);
}

PeriodGrid::CellState& PeriodGrid::At(int32_t row, int32_t col) {
  if (row < 1 || row > RowCount() || col < 1 || col > kColumns) {
    ThrowSubscript(
        ErrorText("下标越界：单元格 (%1, %2)，共 %3 行 %4 列",
                  {std::to_string(row), std::to_string(col), std::to_string(RowCount()), std::to_string(kColumns)}));
  }
  return m_rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

void PeriodGrid::CellWritten(int32_t row, int32_t col) {
  if (m_editing && row == m_editRow && col == m_editCol) {
    if (m_endingEdit) {
      m_cellWrittenDuringEnd = true;
    } else {
      m_cellRewrittenByCode = true;
    }
  }
  Changed();
}

}  // namespace ostrel::platform
