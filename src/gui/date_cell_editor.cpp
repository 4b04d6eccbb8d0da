#include "gui/date_cell_editor.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <optional>

#include "gui/qt_language.h"
#include "localisation/mdl_language.h"
#include "platform/date.h"

namespace ostrel::gui {

namespace {

// Closes on Esc without a pick; Qt's popup would keep itself open.
class CalendarPopup : public QCalendarWidget {
 public:
  explicit CalendarPopup(QWidget* parent) : QCalendarWidget(parent) {
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_DeleteOnClose);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setFirstDayOfWeek(FirstDayOfWeek(locale()));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4) {
      close();
      event->accept();
      return;
    }
    QCalendarWidget::keyPressEvent(event);
  }
};

}  // namespace

DateCellEditor::DateCellEditor(QWidget* parent) : QLineEdit(parent), m_button(new QToolButton(this)) {
  setFrame(false);
  m_button->setArrowType(Qt::DownArrow);
  m_button->setFocusPolicy(Qt::NoFocus);
  m_button->setCursor(Qt::ArrowCursor);
  m_button->setAccessibleName(QString::fromStdString(localisation::GetResString("选择日期")));
  connect(m_button, &QToolButton::clicked, this, [this] { OpenCalendar(); });
}

QCalendarWidget* DateCellEditor::Calendar() const {
  // A closed calendar still awaiting deletion counts as absent, so a new one can be opened at
  // once.
  return m_calendar != nullptr && m_calendar->isVisible() ? m_calendar.data() : nullptr;
}

bool DateCellEditor::HoldsEditForCalendar() const {
  return m_calendar != nullptr;
}

void DateCellEditor::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int side = height();
  m_button->setGeometry(width() - side, 0, side, side);
  // The text margin equals the square button's side: an editor 100 wide and 20 high has its button
  // at x = 80 and its text in the 80 pixels before it.
  setTextMargins(0, 0, side, 0);
}

void DateCellEditor::keyPressEvent(QKeyEvent* event) {
  const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
  const bool altDown = event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier);
  if (f4 || altDown) {
    OpenCalendar();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// Made on demand and under the cell; its parent is this editor, so the focus
// it takes stays "inside" the edit and does not end it.
void DateCellEditor::OpenCalendar() {
  if (Calendar() != nullptr) return;
  auto* calendar = new CalendarPopup(this);
  m_calendar = calendar;
  calendar->setFont(font());
  // Text that does not parse as a date leaves the calendar on its default selection, today.
  const std::optional<platform::Date> shown = platform::TryTextToDate(text().toStdString());
  if (shown) {
    calendar->setSelectedDate(QDate(shown->Year(), shown->Month(), shown->Day()));
  }
  connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate& date) { Pick(date); });
  connect(calendar, &QCalendarWidget::activated, this, [this](const QDate& date) { Pick(date); });
  calendar->adjustSize();
  QRect frame(mapToGlobal(QPoint(0, height())), calendar->sizeHint());
  if (QScreen* screen = this->screen(); screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // With no room below, the popup flips to end one pixel above the cell: a cell whose top is at
    // y = 700 gives a bottom of 699.
    if (frame.bottom() > area.bottom()) frame.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    if (frame.right() > area.right()) frame.moveRight(area.right());
    // The left edge is checked last, so it wins if the popup is wider than the screen.
    if (frame.left() < area.left()) frame.moveLeft(area.left());
  }
  calendar->setGeometry(frame);
  calendar->show();
  calendar->setFocus(Qt::PopupFocusReason);
}

void DateCellEditor::Pick(const QDate& date) {
  const platform::Date picked = platform::Date::FromYmd(date.year(), date.month(), date.day());
  setText(QString::fromStdString(platform::DateToText(picked)));
  selectAll();
  if (m_calendar != nullptr) m_calendar->close();
  setFocus(Qt::PopupFocusReason);
}

}  // namespace ostrel::gui
