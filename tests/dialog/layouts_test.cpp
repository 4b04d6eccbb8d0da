// Period layouts in the dialog: switching between 12, 13 and calendar-month
// periods, the order in which the handlers run, and which start-date cells
// stay editable. The dates and locks themselves are tested against the engine
// (tests/periods/layouts_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/date.h"

namespace ostrel::testing {
namespace {

using platform::Date;

std::vector<std::string> FirstOfMonths(int year, int first, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(platform::DateToText(Date::FromYmd(year, first + i, 1)));
  return texts;
}

// A grid that holds the start year, not closed, with the given stored year.
class LayoutTest : public DialogTest {
 public:
  void OpenOn(int periods) {
    set->AddCalendarYear(2009, periods);
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
  }
  std::vector<platform::Variant> EndDates() {
    std::vector<platform::Variant> ends;
    for (int32_t r = 2; r <= form->qr.RowCount(); ++r) ends.push_back(form->qr.Cell(r, 2).CellData());
    return ends;
  }
};

TEST_F(LayoutTest, SwitchingFrom13To12Periods) {
  OpenOn(13);
  std::vector<platform::Variant> ends = EndDates();
  form->qr.Cell(3, 2).SetCellText("2009-02-10");  // a date the switch must replace
  const auto& runs = RecordHandlers();
  ASSERT_TRUE(ClickOpt12());
  EXPECT_EQ(runs, std::vector<std::string>{"opt12"});
  EXPECT_EQ(form->qr.RowCount(), 13);
  EXPECT_EQ(GridDates(), FirstOfMonths(2009, 1, 12));
  ends.pop_back();
  EXPECT_EQ(EndDates(), ends);  // the loaded end dates stay attached
  EXPECT_EQ(form->udCurPeriod.Max(), 12);
  EXPECT_EQ(LockedCells(), std::vector<bool>(12, false));
  EXPECT_TRUE(form->HasUnsavedDates());
}

TEST_F(LayoutTest, SwitchingFrom12To13Periods) {
  set->AddPeriod(2009, 1, "2009-01-05 00:00:00", "2009-02-04 00:00:00");
  for (int p = 2; p <= 12; ++p) {
    set->AddPeriod(2009, p, platform::DateToDbText(Date::FromYmd(2009, p, 5)),
                   platform::DateToDbText(Date::FromYmd(2009, p + 1, 4)));
  }
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(form->opt12.Value());
  ASSERT_EQ(form->chkMonth.Value(), 0);
  ASSERT_TRUE(form->opt13.Enabled());
  const auto& runs = RecordHandlers();
  ASSERT_TRUE(ClickOpt13());
  // opt13 unchecks the box (already unchecked: no event) and calls its
  // handler directly, which the control's event does not show.
  EXPECT_EQ(runs, std::vector<std::string>{"opt13"});
  std::vector<std::string> calendar13 = FirstOfMonths(2009, 1, 12);
  calendar13.push_back("2009-12-31");
  EXPECT_EQ(GridDates(), calendar13);
  EXPECT_EQ(form->udCurPeriod.Max(), 13);
  EXPECT_EQ(form->qr.Cell(14, 1).CellText(), "13");
  EXPECT_TRUE(form->qr.Cell(14, 2).CellData().IsEmpty());  // a new row carries no end date
  EXPECT_EQ(LockedCells(), std::vector<bool>(13, false));
}

TEST_F(LayoutTest, SelectingTheLayoutShownKeepsTheDates) {
  OpenOn(13);
  form->qr.Cell(3, 2).SetCellText("2009-02-10");
  form->qr.Cell(3, 2).SetCellLocked(true);
  form->opt13.SetValue(false);  // so that the click runs the handler again
  ASSERT_TRUE(ClickOpt13());
  EXPECT_EQ(GridDates()[1], "2009-02-10");
  EXPECT_EQ(form->udCurPeriod.Max(), 13);
  EXPECT_EQ(form->chkMonth.Value(), 0);
  EXPECT_EQ(LockedCells(), std::vector<bool>(13, false));
}

// Checking the box while opt13 is selected runs opt12's handler inside its
// own, writes the calendar months and takes the layout out of the person's
// hands; unchecking keeps the dates and frees the cells again.
TEST_F(LayoutTest, CalendarMonthCheckBox) {
  OpenOn(13);
  const auto& runs = RecordHandlers();
  ASSERT_TRUE(ClickCheck());
  EXPECT_EQ(runs, (std::vector<std::string>{"chkMonth", "opt12"}));
  EXPECT_EQ(GridDates(), FirstOfMonths(2009, 1, 12));
  EXPECT_TRUE(form->opt12.Value());
  EXPECT_FALSE(form->opt12.Enabled());
  EXPECT_FALSE(form->opt13.Enabled());
  EXPECT_FALSE(form->qr.Enabled());
  EXPECT_EQ(form->udCurPeriod.Max(), 12);

  ASSERT_TRUE(ClickCheck());
  EXPECT_EQ(runs, (std::vector<std::string>{"chkMonth", "opt12", "chkMonth"}));
  EXPECT_EQ(GridDates(), FirstOfMonths(2009, 1, 12));
  EXPECT_TRUE(form->qr.Enabled());
  EXPECT_TRUE(form->opt12.Enabled());
  EXPECT_TRUE(form->opt13.Enabled());
  EXPECT_EQ(LockedCells(), std::vector<bool>(12, false));
  EXPECT_TRUE(MessageTexts().empty());
}

// Calendar months written into another year of a closed ledger come locked;
// a closed ledger's grid is never disabled for them.
TEST_F(DialogTest, ClosedLedgerLocksCalendarMonthsWrittenIntoAnotherYear) {
  set->AddCalendarYear(2009, 13);
  for (int p = 1; p <= 12; ++p) {
    set->AddPeriod(2010, p, platform::DateToDbText(Date::FromYmd(2010, p, 5)),
                   platform::DateToDbText(Date::FromYmd(2010, p + 1, 4)));
  }
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "Closed", "1");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_EQ(LockedCells(), std::vector<bool>(12, false));

  ASSERT_TRUE(ClickCheck());
  EXPECT_EQ(GridDates(), FirstOfMonths(2010, 1, 12));
  EXPECT_EQ(LockedCells(), std::vector<bool>(12, true));
  EXPECT_TRUE(form->qr.Enabled());
}

// With no year shown (an empty grid, no node selected) a layout has nothing to
// lay out: the layout controls take no click, a handler that code runs
// changes nothing else and raises nothing, and the next year loaded sets them
// as its layout says.
TEST_F(DialogTest, LayoutControlsWithNoYearShownChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(DialogTest&)> reachEmptyGrid;
    const char* nextKey;  // a year listed whose load succeeds
  };
  const Case cases[] = {
      {"a start year without a node",
       [](DialogTest& t) {
         t.set->SetProfile("GL", "StartYear", "2008");
         ASSERT_TRUE(t.Open());
       },
       "2009a"},
      {"a failed load after a step",
       [](DialogTest& t) {
         t.set->SetProfile("GL", "StartYear", "2009");
         t.set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 4");
         ASSERT_TRUE(t.Open());
         t.AnswerOk();  // the failure
         t.SpinYear(1);
       },
       "2011a"},
  };
  struct Click {
    const char* name;
    std::function<bool(DialogTest&)> click;
  };
  const Click clicks[] = {
      {"chkMonth", [](DialogTest& t) { return t.ClickCheck(); }},
      {"opt12", [](DialogTest& t) { return t.ClickOpt12(); }},
      {"opt13", [](DialogTest& t) { return t.ClickOpt13(); }},
  };
  for (const Case& c : cases) {
    for (const Click& click : clicks) {
      SCOPED_TRACE(std::string(c.name) + ", " + click.name);
      Start(contracts::Engine::SQLite);
      set->AddCalendarYear(2009, 13);
      set->AddCalendarYear(2010, 13);
      set->AddCalendarYear(2011, 13);
      c.reachEmptyGrid(*this);
      ASSERT_EQ(form->qr.RowCount(), 1);
      ASSERT_EQ(SelectedKey(), "");
      ui.ClearEvents();
      const int max = form->udCurPeriod.Max();
      const bool opt12 = form->opt12.Value();
      const bool opt13 = form->opt13.Value();
      const int check = form->chkMonth.Value();
      const bool gridEnabled = form->qr.Enabled();

      EXPECT_FALSE(click.click(*this)) << "the click was taken";
      form->opt13.SetValue(true);  // a handler that code runs
      form->chkMonth.SetValue(1 - check);
      EXPECT_EQ(form->udCurPeriod.Max(), max);
      EXPECT_EQ(form->qr.Enabled(), gridEnabled);
      EXPECT_EQ(form->qr.RowCount(), 1);
      EXPECT_TRUE(ui.MessageBoxes().empty());
      form->chkMonth.SetValue(check);
      form->opt12.SetValue(opt12);
      form->opt13.SetValue(opt13);

      // Another year, not the start year: its 13 periods, their layout
      // shown and not to be chosen.
      ASSERT_TRUE(ClickNode(c.nextKey));
      EXPECT_EQ(GridDates().size(), 13u);
      EXPECT_EQ(form->udCurPeriod.Max(), 13);
      EXPECT_TRUE(form->opt13.Value());
      EXPECT_FALSE(form->opt12.Value());
      EXPECT_EQ(form->chkMonth.Value(), 0);
      EXPECT_FALSE(form->chkMonth.Enabled());
    }
  }
}

}  // namespace
}  // namespace ostrel::testing
