#include "gui/grid_binding.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "gui/accessible_names.h"
#include "gui/date_cell_editor.h"
#include "gui/form_view.h"
#include "gui/twips.h"
#include "localisation/mdl_language.h"

namespace ostrel::gui {

namespace {

constexpr int kHeaderRow = 1;
constexpr int kWholeYearRows = 13;  // the most periods a year has

// Model row and column of a table index.
int ModelRow(const QModelIndex& index) {
  return index.row() + 2;
}
int ModelCol(const QModelIndex& index) {
  return index.column() + 1;
}

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(GridBinding& binding, QObject* parent) : QStyledItemDelegate(parent), m_binding(&binding) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (!m_binding->PersonBeginsEdit(ModelRow(index), ModelCol(index))) return nullptr;
    auto* editor = new DateCellEditor(parent);
    // The editor takes the focus from the cell: a screen reader names it as
    // it named the cell.
    editor->setAccessibleName(QString::fromStdString(m_binding->SpokenCellName(ModelRow(index))));
    m_open = editor;
    return editor;
  }

  // The editor shown, if any.
  QWidget* OpenEditor() const { return m_open; }

  // Ends the open editor as Enter does: the model takes what it shows.
  void FinishOpenEditor() {
    QWidget* editor = m_open;
    if (editor == nullptr) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

  void setEditorData(QWidget* editor, const QModelIndex&) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr) {
      line->setText(QString::fromStdString(m_binding->EditText()));
    }
  }

  // The model, not Qt's item, takes what the person typed; the mirror then
  // shows what the edit handlers left in the cells.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr) {
      m_committed = true;
      m_binding->PersonEndsEdit(ModelRow(index), ModelCol(index), line->text().toStdString());
    }
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    // The edit ends when the person moves the focus elsewhere in the dialog,
    // not when the window loses and regains activation (another window, the
    // calendar popup opening and closing).
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      auto* dateEditor = dynamic_cast<DateCellEditor*>(object);
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
          (dateEditor != nullptr && dateEditor->HoldsEditForCalendar())) {
        return false;
      }
    }
    // Tab, Shift+Tab and Ctrl+Tab in the editor finish the edit as Enter
    // does and leave the grid for the next control of the form.
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      auto* editor = qobject_cast<QWidget*>(object);
      if (editor != nullptr && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        const bool forward = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        QKeyEvent leave(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(m_binding->Table(), &leave);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == m_open) m_open = nullptr;
    if (!m_committed) m_binding->PersonCancelsEdit(ModelRow(index), ModelCol(index));
    m_committed = false;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

 private:
  GridBinding* m_binding;
  mutable bool m_committed = false;
  mutable QPointer<QWidget> m_open;  // the editor shown, if any
};

// A cell whose spoken name and description are asked of the grid when a
// screen reader asks, as its tooltip is when due: worded for every cell on
// every mirror they would cost each opening and each action.
class PeriodItem : public QTableWidgetItem {
 public:
  explicit PeriodItem(const GridBinding& binding) : m_binding(&binding) {}
  QVariant data(int role) const override {
    if ((role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole) && row() >= 0) {
      const std::string spoken = role == Qt::AccessibleTextRole ? m_binding->SpokenCellName(row() + 2)
                                                                : m_binding->CellTip(row() + 2, column() + 1);
      if (!spoken.empty()) return QString::fromStdString(spoken);
    }
    return QTableWidgetItem::data(role);
  }

 private:
  const GridBinding* m_binding;
};

// A small padlock for the cells a person cannot edit.
QIcon MakeLockIcon() {
  QPixmap picture(12, 12);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink(96, 96, 96);
  painter.setPen(QPen(ink, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(3, 0.75, 6, 7), 0, 180 * 16);
  painter.drawLine(QPointF(3, 4.25), QPointF(3, 6));
  painter.drawLine(QPointF(9, 4.25), QPointF(9, 6));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawRoundedRect(QRectF(1.5, 5.5, 9, 6.5), 1.5, 1.5);
  painter.end();
  return QIcon(picture);
}

// The fixed row as a header measured in the grid's own font. Qt sizes a
// section in bold, for the moment it is highlighted; with a CJK font that
// opens a second 20 MB font collection only to learn a height that the regular
// face gives as well.
class GridHeader : public QHeaderView {
 public:
  explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text =
        model() != nullptr ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
};

}  // namespace

GridBinding::GridBinding(FormView& view, platform::PeriodGrid& grid, QWidget* parent)
    : Binding(view, grid), m_grid(grid), m_widget(new QTableWidget(parent)) {
  m_widget->setObjectName(QString::fromStdString(grid.Name()));
  m_widget->setAccessibleName(QString::fromStdString(localisation::GetResString("会计期间表")));
  m_widget->setHorizontalHeader(new GridHeader(m_widget));
  m_widget->setColumnCount(platform::PeriodGrid::kColumns);
  m_widget->verticalHeader()->hide();
  // Rows are sized by FitRows, never by their contents.
  m_widget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_widget->verticalHeader()->setMinimumSectionSize(1);
  // The start dates take what the period column leaves: the columns always
  // fill the view exactly, so no horizontal scrolling can cut the numbers.
  m_widget->horizontalHeader()->setStretchLastSection(true);
  m_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_widget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_widget->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the grid: the arrow keys walk its cells.
  m_widget->setTabKeyNavigation(false);
  m_widget->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  m_delegate = new CellDelegate(*this, m_widget);
  m_widget->setItemDelegate(m_delegate);
  // A cell's tooltip is asked of the model when it is due (over an open
  // editor too, whose own tooltip is empty and passes the event on).
  m_widget->viewport()->installEventFilter(&m_tipFilter);
  m_widget->installEventFilter(&m_keyFilter);
}

const QIcon& GridBinding::LockIcon() {
  if (m_lockIcon.isNull()) m_lockIcon = MakeLockIcon();  // drawn on the first locked cell
  return m_lockIcon;
}

std::string GridBinding::SpokenCellName(int row) const {
  return PeriodRowName(m_grid, row);
}

std::string GridBinding::CellTip(int row, int col) const {
  return m_grid.CellToolTip ? m_grid.CellToolTip(row, col) : std::string();
}

bool GridBinding::TipFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  QTableWidget* table = m_binding->Table();
  const QModelIndex index = table->indexAt(help->pos());
  const std::string tip = index.isValid() ? m_binding->CellTip(ModelRow(index), ModelCol(index)) : std::string();
  if (tip.empty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), QString::fromStdString(tip), table->viewport(), table->visualRect(index));
  }
  return true;
}

// Keys on the grid itself, no editor open: Enter starts the edit of the
// current cell, as in a spreadsheet, instead of reaching the dialog's default
// button; F4 and Alt+Down start it with the calendar open, as they open the
// calendar of an editor. On a cell that takes no edit the keys do nothing.
// Keys an open editor passes up to the grid are left to it.
bool GridBinding::KeyFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  QTableWidget* table = m_binding->Table();
  if (QApplication::focusWidget() != table) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
  const bool calendar = (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
                        (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
  if (!enter && !calendar) return false;
  auto* delegate = static_cast<CellDelegate*>(m_binding->m_delegate);
  const QModelIndex current = table->currentIndex();
  if (current.isValid() && current.flags().testFlag(Qt::ItemIsEditable) && delegate->OpenEditor() == nullptr) {
    table->edit(current);
    if (auto* editor = dynamic_cast<DateCellEditor*>(delegate->OpenEditor()); editor != nullptr && calendar) {
      editor->OpenCalendar();
    }
  }
  return true;
}

void GridBinding::FinishOpenEditor() {
  static_cast<CellDelegate*>(m_delegate)->FinishOpenEditor();
}

bool GridBinding::PersonBeginsEdit(int row, int col) {
  bool opened = false;
  m_inOwnEdit = true;
  View().Dispatch([&] { opened = m_grid.BeginEdit(row, col); });
  m_inOwnEdit = false;
  return opened;
}

void GridBinding::PersonEndsEdit(int row, int col, const std::string& text) {
  if (!m_grid.IsEditing() || m_grid.EditRow() != row || m_grid.EditCol() != col) return;
  m_inOwnEdit = true;
  View().Dispatch([&] {
    m_grid.TypeText(text);
    m_grid.EndEdit();
  });
  m_inOwnEdit = false;
  Mirror();
}

void GridBinding::PersonCancelsEdit(int row, int col) {
  if (!m_grid.IsEditing() || m_grid.EditRow() != row || m_grid.EditCol() != col) return;
  m_inOwnEdit = true;
  View().Dispatch([&] { m_grid.Editor().CommitEdit(false); });
  m_inOwnEdit = false;
  Mirror();
}

// A whole year, header and 13 periods, shows at the design's size without a
// scrollbar: the rows take the font's height with a small margin, and less
// when the grid is too low for that.
void GridBinding::FitRows() {
  const QFontMetrics metrics(m_widget->font());
  const int header = m_widget->horizontalHeader()->sizeHint().height();
  const int room = m_widget->height() - 2 * m_widget->frameWidth() - header;
  const int natural = metrics.height() + 4;
  const int height = std::max(metrics.height(), std::min(natural, room / kWholeYearRows));
  if (m_widget->verticalHeader()->defaultSectionSize() != height) {
    m_widget->verticalHeader()->setDefaultSectionSize(height);
  }
}

void GridBinding::Mirror() {
  if (m_inOwnEdit) return;  // mirrored once the edit handler has returned
  MirrorCommon();
  FitRows();
  const QSignalBlocker blocker(m_widget);
  const bool selectRow = m_grid.SelectionCount() != m_selectionsShown;
  m_selectionsShown = m_grid.SelectionCount();
  const int rows = std::max(0, m_grid.RowCount() - 1);
  if (m_widget->rowCount() != rows) m_widget->setRowCount(rows);
  QStringList header;
  for (int col = 1; col <= platform::PeriodGrid::kColumns; ++col) {
    header << (m_grid.RowCount() >= kHeaderRow ? QString::fromStdString(m_grid.Cell(kHeaderRow, col).CellText())
                                               : QString());
    m_widget->setColumnWidth(col - 1, TwipsToPixels(m_grid.ColWidth(col), View().TwipsPerPixelX()));
  }
  m_widget->setHorizontalHeaderLabels(header);
  // A locked cell keeps its text's colour (a disabled grid greys everything)
  // and shows a padlock on the shade of a read-only field.
  const QBrush lockedShade = m_widget->palette().brush(QPalette::Active, QPalette::Window);
  // Start dates that differ from those last loaded or saved are drawn in
  // bold: the dates shown when the dialog last held nothing unsaved.
  const bool unsaved = m_grid.HoldsUnsavedDates && m_grid.HoldsUnsavedDates();
  if (!unsaved) {
    m_savedStarts.clear();
    for (int row = 2; row <= m_grid.RowCount(); ++row) m_savedStarts.push_back(m_grid.Cell(row, 2).CellText());
  }
  QFont changedFont = m_widget->font();
  changedFont.setBold(true);
  for (int row = 2; row <= m_grid.RowCount(); ++row) {
    for (int col = 1; col <= platform::PeriodGrid::kColumns; ++col) {
      platform::GridCell cell = m_grid.Cell(row, col);
      QTableWidgetItem* item = m_widget->item(row - 2, col - 1);
      if (item == nullptr) {
        item = new PeriodItem(*this);
        m_widget->setItem(row - 2, col - 1, item);
      }
      item->setText(QString::fromStdString(cell.CellText()));
      const bool editable = col == 2 && !cell.CellLocked();
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (editable) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      const auto saved = static_cast<std::size_t>(row - 2);
      const bool changed =
          unsaved && col == 2 && (saved >= m_savedStarts.size() || m_savedStarts[saved] != cell.CellText());
      if (changed) {
        item->setFont(changedFont);
      } else if (item->data(Qt::FontRole).isValid()) {
        item->setData(Qt::FontRole, QVariant());
      }
      const bool locked = col == 2 && cell.CellLocked();
      if (locked) {
        item->setIcon(LockIcon());
        item->setBackground(lockedShade);
      } else if (!item->icon().isNull()) {
        item->setIcon(QIcon());
        item->setBackground(QBrush());
      }
    }
  }
  // A row the dialog selected (the period a refusal named) becomes the
  // current cell of its start date, scrolled into view.
  if (selectRow && m_grid.SelectedRow() >= 2 && m_grid.SelectedRow() <= m_grid.RowCount()) {
    m_widget->setCurrentCell(m_grid.SelectedRow() - 2, 1);
    m_widget->scrollToItem(m_widget->currentItem());
  }
}

}  // namespace ostrel::gui
