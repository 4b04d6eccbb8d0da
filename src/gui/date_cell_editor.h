// The in-place editor of a start-date cell: a line edit with a small button
// at its right end that opens a calendar under the cell, as F4 and Alt+Down
// do. A date picked in the calendar (a click, or Enter on a day) is written
// into the editor as the short date format would show it, exactly as if it
// had been typed; the edit still ends as every edit does (Enter, Tab, or the
// focus leaving the cell), so a pick runs the same handling as typing. Esc in
// the calendar closes it and keeps the text.
#pragma once

#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QToolButton;

namespace ostrel::gui {

class DateCellEditor : public QLineEdit {
 public:
  explicit DateCellEditor(QWidget* parent);

  void OpenCalendar();
  // The calendar while it is open, nullptr otherwise.
  QCalendarWidget* Calendar() const;
  QToolButton* CalendarButton() const { return m_button; }
  // True from the calendar's opening until it is gone: the focus it takes
  // and gives back stays inside the edit, which must not end on it.
  bool HoldsEditForCalendar() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Pick(const QDate& date);

  QToolButton* m_button;
  QPointer<QCalendarWidget> m_calendar;
};

}  // namespace ostrel::gui
