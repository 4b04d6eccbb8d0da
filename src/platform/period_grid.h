// The period grid as the dialog sees it: two columns, row 1 the header, row r
// from 2 on period r - 1 (column 1 its number, column 2 its start date with the
// end date attached as CellData).
//
// A person's edit goes: BeginEdit(row, col) raises CellEvent(257, row, col, 1)
// and opens the in-place editor with the cell's text; TypeText sets the
// editor's text; EndEdit raises CellEvent(3, row, col, 1) while the cell still
// holds its pre-edit text and EditText what the edit will leave. After the
// handler returns, the cell takes EditText unless the handler wrote the cell's
// text itself during code 3 (the handler's value then stands); a handler that
// throws ends the edit and leaves the cell as the handler left it.
// CommitEdit(true) ends an open edit the same way; CommitEdit(false) closes it
// without code 3 and without touching the cell; with no edit open both do
// nothing. Only the start-date column of a period row (row >= 2, column 2) can
// be edited by a person.
//
// An edit never ends into a grid that changed under it: when, at its end, the
// grid is disabled, the edited cell locked, or that cell's text written by
// code since the edit began (another year or layout shown), and when code
// removes the edited row, the edit is closed without code 3 and without
// touching the cell, and EditDropped tells what was typed, if anything was.
//
// Every change made by code calls Changed(), so that a view can mirror the
// model; a row or column out of range fails with kErrSubscript. A new grid
// holds the header row only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::platform {

inline constexpr int32_t kCellEditStart = 257;
inline constexpr int32_t kCellEditEnd = 3;
inline constexpr int32_t kSourceUser = 1;

class PeriodGrid;

// Handle on one cell; valid while the row exists.
class GridCell {
 public:
  GridCell(PeriodGrid& grid, int32_t row, int32_t col) : m_grid(&grid), m_row(row), m_col(col) {}

  std::string CellText() const;
  void SetCellText(const std::string& text);
  void SetCellText(const char* text) { SetCellText(std::string(text)); }
  void SetCellText(const Date& date);  // reads back in the short date format
  void SetCellText(int64_t number);
  void SetCellText(const Variant& value);  // a database field: its value; Null writes ""

  // Empty until written.
  const Variant& CellData() const;
  void SetCellData(const Variant& data);

  bool CellLocked() const;
  void SetCellLocked(bool locked);
  bool CellMarked() const;
  void SetCellMarked(bool marked);

 private:
  PeriodGrid* m_grid;
  int32_t m_row;
  int32_t m_col;
};

class GridEditor {
 public:
  explicit GridEditor(PeriodGrid& grid) : m_grid(&grid) {}
  const std::string& EditText() const;
  void SetEditText(std::string text);
  void CommitEdit(bool accept);

 private:
  PeriodGrid* m_grid;
};

class PeriodGrid : public Control {
 public:
  static constexpr int32_t kColumns = 2;

  explicit PeriodGrid(std::string name);

  int32_t RowCount() const { return static_cast<int32_t>(m_rows.size()); }
  // Adds or removes rows at the end; remaining cells keep everything.
  void SetRowCount(int32_t rows);
  float ColWidth(int32_t col) const;  // twips
  void SetColWidth(int32_t col, float twips);

  // Out of range (row 1..RowCount, col 1..2): kErrSubscript.
  GridCell Cell(int32_t row, int32_t col);
  GridEditor& Editor() { return m_editor; }

  // The option object: item n holds a whole number.
  int32_t Option(int32_t item) const;
  void SetOption(int32_t item, int32_t value);

  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  void SetFocus();
  bool HasFocus() const { return m_focused; }
  // Makes a row the current one in a view, as if the person had selected it;
  // each call counts, also for the row selected already. 0 before any.
  void SelectRow(int32_t row);
  int32_t SelectedRow() const { return m_selectedRow; }
  int32_t SelectionCount() const { return m_selections; }

  std::function<void(int32_t code, int32_t row, int32_t col, int32_t source)> CellEvent;
  // An open edit closed without being taken because the grid changed under
  // it (see above); raised after the edit is closed, with the edited cell and
  // the text typed, only when that text differs from the cell's when the edit
  // began.
  std::function<void(int32_t row, int32_t col, const std::string& typed)> EditDropped;
  // The text shown when the pointer rests on cell (row, col), asked only
  // then; empty, or no function, shows none.
  std::function<std::string(int32_t row, int32_t col)> CellToolTip;
  // Whether the dates shown differ from those last loaded or saved, asked
  // after each action; a view marks the start dates that changed since the
  // answer was last false. No function: nothing is marked.
  std::function<bool()> HoldsUnsavedDates;

  // A person's edit. BeginEdit refuses (false, no event) on a disabled grid, a
  // locked cell, column 1, the header row or a row out of range, and while
  // code 3 is being handled; it first ends an edit that is still open.
  bool BeginEdit(int32_t row, int32_t col);
  void TypeText(std::string text);
  void EndEdit();
  bool IsEditing() const { return m_editing; }
  int32_t EditRow() const { return m_editRow; }
  int32_t EditCol() const { return m_editCol; }

  void NotifyChanged() { Changed(); }

 private:
  friend class GridCell;
  friend class GridEditor;
  struct CellState {
    std::string text;
    Variant data;
    bool locked = false;
    bool marked = false;
  };
  CellState& At(int32_t row, int32_t col);
  void CellWritten(int32_t row, int32_t col);
  void CancelEdit();
  void DropEdit();

  std::vector<std::vector<CellState>> m_rows;
  float m_colWidth[kColumns] = {1500.0f, 1500.0f};
  std::vector<int32_t> m_options;
  std::string m_tag;
  bool m_focused = false;
  int32_t m_selectedRow = 0;
  int32_t m_selections = 0;
  GridEditor m_editor;
  std::string m_editText;
  bool m_editing = false;
  int32_t m_editRow = 0;
  int32_t m_editCol = 0;
  bool m_cellWrittenDuringEnd = false;
  std::string m_editBegunWith;         // the cell's text when the edit began
  bool m_cellRewrittenByCode = false;  // the edited cell was written while the edit was open
  bool m_endingEdit = false;           // code 3 is being handled
};

}  // namespace ostrel::platform
