// Start dates as people enter them: the forms they type (an IME left in
// full-width mode included) and a pick from the cell editor's calendar, each
// handled exactly as the short date form is, the cascade running on Enter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "fiscal_view_fixture.h"
#include "gui/date_cell_editor.h"
#include "gui/qt_ui.h"

namespace ostrel::gui::testing {
namespace {

using ::testing::ElementsAreArray;

// 2009 with periods 1 and 2 on the 1st and 3 to 12 on the 15th of their
// months: what an edit of period 3 to 15 March leaves.
std::vector<std::string> ThirdPeriodOnThe15th() {
  std::vector<std::string> dates = {"2009-01-01", "2009-02-01"};
  for (int month = 3; month <= 12; ++month) {
    char text[16];
    std::snprintf(text, sizeof text, "2009-%02d-15", month);
    dates.emplace_back(text);
  }
  return dates;
}

class DateEntryTest : public FiscalViewTest {
 protected:
  // The 2009 calendar year opened with its dates free to edit.
  void OpenEditable() {
    Open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* box = Widget<QCheckBox>("chkMonth");
    if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    ASSERT_TRUE(Grid()->isEnabled());
  }

  // Opens the editor of period 3's start date as a person does.
  DateCellEditor* EditThirdPeriod() {
    QTableWidget* grid = Grid();
    grid->setFocus();
    grid->setCurrentCell(2, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = dynamic_cast<DateCellEditor*>(OpenCellEditor());
    EXPECT_NE(editor, nullptr);
    return editor;
  }
};

TEST_F(DateEntryTest, EveryTypedFormOfADateCascadesAsTheShortFormDoes) {
  const char* const forms[] = {"2009-3-15",
                               "2009/3/15",
                               "2009.3.15",
                               "2009年3月15日",
                               "20090315",
                               "２００９－３－１５",
                               "２００９年３月１５日",
                               "２００９０３１５"};
  for (const char* typed : forms) {
    SCOPED_TRACE(typed);
    OpenEditable();
    TypeIntoStartDate(3, typed);
    EXPECT_THAT(ShownDates(), ElementsAreArray(ThirdPeriodOnThe15th()));
    EXPECT_EQ(form->CurrentEditRecord().period, 3);
    view.reset();
    form.reset();
  }
}

// The calendar opens on the day the editor holds in whichever form it was
// typed, and its pick is taken as any date is.
TEST_F(DateEntryTest, TheCalendarOpensOnATypedDateInEveryForm) {
  const char* const forms[] = {"2009/3/15", "2009.3.15",          "2009年3月15日",
                               "20090315",  "２００９－３－１５", "２００９年３月１５日"};
  for (const char* typed : forms) {
    SCOPED_TRACE(typed);
    OpenEditable();
    DateCellEditor* editor = EditThirdPeriod();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    TypeInto(editor, typed);
    QTest::keyClick(editor, Qt::Key_F4);
    QCalendarWidget* calendar = editor->Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2009, 3, 15));
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor->text(), "2009-03-15") << "the pick is written in the short form";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_THAT(ShownDates(), ElementsAreArray(ThirdPeriodOnThe15th()));
    view.reset();
    form.reset();
  }
}

TEST_F(DateEntryTest, APickFromTheCalendarIsHandledAsATypedDateOnEnter) {
  struct Row {
    const char* name;
    std::function<void(DateCellEditor&)> open;
  };
  const Row rows[] = {
      {"F4", [](DateCellEditor& editor) { QTest::keyClick(&editor, Qt::Key_F4); }},
      {"Alt+Down", [](DateCellEditor& editor) { QTest::keyClick(&editor, Qt::Key_Down, Qt::AltModifier); }},
      {"the button", [](DateCellEditor& editor) { QTest::mouseClick(editor.CalendarButton(), Qt::LeftButton); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OpenEditable();
    DateCellEditor* editor = EditThirdPeriod();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), "2009-03-01");
    row.open(*editor);
    QCalendarWidget* calendar = editor->Calendar();
    ASSERT_NE(calendar, nullptr) << "no calendar opened";
    EXPECT_EQ(calendar->selectedDate(), QDate(2009, 3, 1)) << "the calendar opens on the cell's date";
    // Two weeks on with the keyboard, then Enter on the day.
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_Down);
    QTest::keyClick(days, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor->Calendar(), nullptr) << "the pick closes the calendar";
    EXPECT_EQ(editor->text(), "2009-03-15");
    EXPECT_TRUE(form->qr.IsEditing()) << "the pick only fills the editor";
    EXPECT_EQ(ShownDates()[3], "2009-04-01") << "nothing cascades before Enter";

    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_THAT(ShownDates(), ElementsAreArray(ThirdPeriodOnThe15th()));
    EXPECT_TRUE(form->IsLoaded());
    view.reset();
    form.reset();
  }
}

TEST_F(DateEntryTest, EscInTheCalendarClosesItAndKeepsTheEdit) {
  OpenEditable();
  DateCellEditor* editor = EditThirdPeriod();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_F4);
  QCalendarWidget* calendar = editor->Calendar();
  ASSERT_NE(calendar, nullptr);
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(editor->Calendar(), nullptr);
  EXPECT_TRUE(form->qr.IsEditing()) << "Esc in the calendar does not end the edit";
  EXPECT_TRUE(form->IsLoaded()) << "nor does it reach the dialog's Close";
  EXPECT_EQ(editor->text(), "2009-03-01");
}

// On a selected cell that is not being edited, Enter starts the edit as in a
// spreadsheet (it does not press OK), and F4 and Alt+Down start it with the
// calendar open; on the period's number, which takes no edit, Enter does
// nothing at all.
TEST_F(DateEntryTest, KeysOnASelectedCellStartItsEdit) {
  const struct {
    const char* name;
    int column;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool edits;
    bool calendar;
  } rows[] = {
      {"Enter", 1, Qt::Key_Return, Qt::NoModifier, true, false},
      {"keypad Enter", 1, Qt::Key_Enter, Qt::KeypadModifier, true, false},
      {"F4", 1, Qt::Key_F4, Qt::NoModifier, true, true},
      {"Alt+Down", 1, Qt::Key_Down, Qt::AltModifier, true, true},
      {"Enter on the period", 0, Qt::Key_Return, Qt::NoModifier, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OpenEditable();
    QTableWidget* grid = Grid();
    grid->setFocus();
    grid->setCurrentCell(2, row.column);
    QTest::keyClick(grid, row.key, row.modifiers);
    QApplication::processEvents();
    ASSERT_TRUE(form->IsLoaded()) << "the key reached OK";
    auto* editor = dynamic_cast<DateCellEditor*>(OpenCellEditor());
    EXPECT_EQ(editor != nullptr, row.edits);
    EXPECT_EQ(form->qr.IsEditing(), row.edits);
    if (editor != nullptr) {
      EXPECT_EQ(editor->text(), "2009-03-01");
      EXPECT_EQ(editor->Calendar() != nullptr, row.calendar);
      if (editor->Calendar() != nullptr) {
        QTest::keyClick(editor->Calendar()->findChild<QTableView*>(), Qt::Key_Escape);
        QApplication::processEvents();
      }
      editor->selectAll();
      TypeInto(editor, "2009-03-15");
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();
      EXPECT_THAT(ShownDates(), ElementsAreArray(ThirdPeriodOnThe15th()));
      EXPECT_TRUE(form->IsLoaded()) << "Enter in the editor ends the edit only";
      EXPECT_EQ(QApplication::focusWidget(), grid);
    }
    view.reset();
    form.reset();
  }
}

// The start dates a person changed are drawn in bold until they are saved
// or the year is shown again from the account set; the window's caption stays
// the designed text.
TEST_F(DateEntryTest, ChangedDatesAreBoldUntilSavedOrReloaded) {
  OpenEditable();
  const QString caption = view->windowTitle();
  const auto boldPeriods = [this] {
    std::vector<int> bold;
    for (int row = 0; row < Grid()->rowCount(); ++row) {
      if (Grid()->item(row, 1)->font().bold()) bold.push_back(row + 1);
      EXPECT_FALSE(Grid()->item(row, 0)->font().bold()) << "the period number of " << row + 1;
    }
    return bold;
  };
  const std::vector<int> none;
  const std::vector<int> thirdOn = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(boldPeriods(), none);

  TypeIntoStartDate(3, "2009-03-15");
  EXPECT_EQ(boldPeriods(), thirdOn) << "the edited date and the later ones it moved";
  EXPECT_EQ(view->windowTitle(), caption);

  // Another year and back without saving: shown again as stored.
  boxes.Press(ButtonTextsFor("chs").no);
  ClickTreeItem("2010a");
  EXPECT_EQ(boldPeriods(), none);
  ClickTreeItem("2009a");
  EXPECT_EQ(ShownDates()[2], "2009-03-01");
  EXPECT_EQ(boldPeriods(), none);

  // Saved on the way to another year: nothing is marked after the save.
  auto* box = Widget<QCheckBox>("chkMonth");
  if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  TypeIntoStartDate(3, "2009-03-15");
  EXPECT_EQ(boldPeriods(), thirdOn);
  boxes.Press(ButtonTextsFor("chs").yes);
  boxes.Press("确定");
  ClickTreeItem("2010a");
  EXPECT_EQ(boldPeriods(), none);
  ClickTreeItem("2009a");
  EXPECT_THAT(ShownDates(), ElementsAreArray(ThirdPeriodOnThe15th()));
  EXPECT_EQ(boldPeriods(), none);
  EXPECT_EQ(view->windowTitle(), caption);
}

}  // namespace
}  // namespace ostrel::gui::testing
