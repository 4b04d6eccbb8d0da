// qr as a QTableWidget: row 1 of the model is the header, model row r the
// table's row r - 2; column 1 the period, column 2 the start date. A person's
// in-place edit is the model's BeginEdit (raising 257; a refusal opens no
// editor), TypeText and EndEdit (raising 3) when the editor commits, and a
// cancelled edit (Esc) is CommitEdit(false). Column 1 and locked cells never
// open an editor; a disabled grid takes no edit at all. A locked start date
// shows a padlock; a cell's tooltip is the model's CellToolTip. A start date
// changed since the dates were last loaded or saved is bold. Tab leaves the
// grid (the arrow keys walk the cells), from an open editor too, which it
// ends as Enter does. Enter on the grid starts the edit of the current cell
// (F4 and Alt+Down with the calendar open); it never presses OK. The rows
// are sized so that a whole year of 13 periods shows without a scrollbar.
// A screen reader reads each cell of a period's row as the period's number,
// start and end, and whether it is locked, and its tooltip as the
// description.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <string>
#include <vector>

#include "gui/binding.h"
#include "platform/period_grid.h"

namespace ostrel::gui {

class GridBinding : public Binding {
 public:
  GridBinding(FormView& view, platform::PeriodGrid& grid, QWidget* parent);
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override;
  // A handler fills the grid cell by cell; mirroring every cell after each of
  // them made the opening quadratic in the cells.
  bool MirrorsAfterActions() const override { return true; }
  QTableWidget* Table() const { return m_widget; }

  // Ends an open cell editor as Enter does (nothing when none is open): a
  // control that takes no focus, such as an up-down's arrow, calls it
  // before it acts, since no focus change ends the editor then.
  void FinishOpenEditor();

  // Called by the delegate; each answers or does what its model call does.
  bool PersonBeginsEdit(int row, int col);
  void PersonEndsEdit(int row, int col, const std::string& text);
  void PersonCancelsEdit(int row, int col);
  const std::string& EditText() const { return m_grid.Editor().EditText(); }

  // What a screen reader reads for model cell (row, col), asked only when it
  // asks: the name of the cell's period and, as the description, its tooltip.
  std::string SpokenCellName(int row) const;
  std::string CellTip(int row, int col) const;

 private:
  class TipFilter : public QObject {
   public:
    explicit TipFilter(GridBinding& binding) : m_binding(&binding) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    GridBinding* m_binding;
  };
  class KeyFilter : public QObject {
   public:
    explicit KeyFilter(GridBinding& binding) : m_binding(&binding) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    GridBinding* m_binding;
  };
  void FitRows();
  const QIcon& LockIcon();

  platform::PeriodGrid& m_grid;
  QTableWidget* m_widget;
  QStyledItemDelegate* m_delegate = nullptr;
  bool m_inOwnEdit = false;
  int32_t m_selectionsShown = 0;
  TipFilter m_tipFilter{*this};
  KeyFilter m_keyFilter{*this};
  QIcon m_lockIcon;
  // The start dates, period 1 first, when the dialog last held no unsaved
  // dates.
  std::vector<std::string> m_savedStarts;
};

}  // namespace ostrel::gui
