// Period layouts: the dates the templates generate, switching between 12, 13
// and calendar-month periods, the order in which the handlers run, and which
// start-date cells stay editable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/date.h"

namespace ostrel::testing {
namespace {

using platform::Date;

std::vector<std::string> Texts(const std::vector<Date>& dates) {
  std::vector<std::string> texts;
  for (const Date& date : dates) texts.push_back(platform::DateToText(date));
  return texts;
}

std::vector<std::string> FirstOfMonths(int year, int first, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(platform::DateToText(Date::FromYmd(year, first + i, 1)));
  return texts;
}

TEST(BuildPeriodDatesTest, TemplatesGiveDatesOrRefuse) {
  std::vector<std::string> calendar13 = FirstOfMonths(2009, 1, 12);
  calendar13.push_back("2009-12-31");
  struct Case {
    const char* name;
    int16_t count;
    std::string templateText;
    bool result;
    bool listMade;  // false: the list is left as it was
    std::vector<std::string> dates;
  };
  const std::vector<Case> cases = {
      {"12-period template", 12, dialog::frmFiscal::kTemplate12, true, true, FirstOfMonths(2009, 1, 12)},
      {"13-period template", 13, dialog::frmFiscal::kTemplate13, true, true, calendar13},
      {"year from April, months above 12 in the next year", 12, "040105010601070108010901100111011201130114011501",
       true, true, FirstOfMonths(2009, 4, 12)},
      {"1301 later stands for January of the next year", 2, "12011301", true, true, {"2009-12-01", "2010-01-01"}},
      {"last date past the year end", 2, "04011601", false, true, {"2009-04-01", "2010-04-01"}},
      {"one character short", 12, std::string(dialog::frmFiscal::kTemplate12).substr(1), false, false, {}},
      {"one group too many", 11, dialog::frmFiscal::kTemplate12, false, false, {}},
      {"month 0 in the first group", 2, "00150201", false, true, {}},
      {"month 0 in a later group", 3, "010102010001", false, true, {"2009-01-01", "2009-02-01"}},
      {"first month 13", 2, "13010201", false, true, {}},
      {"dates that do not rise", 3, "010103010201", false, true, {"2009-01-01", "2009-03-01", "2009-02-01"}},
      {"the same date twice", 2, "01010101", false, true, {"2009-01-01", "2009-01-01"}},
      {"a day past the month's end rolls over", 2, "01010231", true, true, {"2009-01-01", "2009-03-03"}},
      {"digits missing read as 0", 2, "01xx0201", true, true, {"2008-12-31", "2009-02-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog::frmFiscal form;
    auto before = std::make_unique<std::vector<Date>>(std::vector{Date::FromYmd(1999, 9, 9)});
    const std::vector<Date>* original = before.get();
    std::unique_ptr<std::vector<Date>> dates = std::move(before);
    EXPECT_EQ(form.BuildPeriodDates(2009, c.count, c.templateText, dates), c.result);
    ASSERT_TRUE(dates);
    if (!c.listMade) {
      EXPECT_EQ(dates.get(), original);
      EXPECT_EQ(Texts(*dates), std::vector<std::string>{"1999-09-09"});
    } else {
      EXPECT_EQ(Texts(*dates), c.dates);
    }
  }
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
  EXPECT_NE(form->m_strSavedDates, form->GetPeriodDates(false));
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

TEST_F(DialogTest, ClosedLedgerLocksTheStartYearAndCalendarMonths) {
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "Closed", "1");
  ASSERT_TRUE(Open());
  struct Case {
    const char* key;
    int check;
    bool locked;
  };
  const std::vector<Case> cases = {{"2009a", 0, true}, {"2009a", 1, true}, {"2010a", 0, false}, {"2010a", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.check == 1 ? " checked" : " unchecked"));
    form->tvwPeriod.Nodes().Item(c.key).SetSelected(true);
    form->chkMonth.SetValue(c.check);
    auto dates = std::make_unique<std::vector<Date>>(std::vector{Date::FromYmd(2009, 1, 1), Date::FromYmd(2009, 7, 1)});
    form->FillGridDates(dates);
    EXPECT_FALSE(dates);
    EXPECT_EQ(GridDates(), (std::vector<std::string>{"2009-01-01", "2009-07-01"}));
    EXPECT_EQ(LockedCells(), std::vector<bool>(2, c.locked));
    EXPECT_TRUE(form->qr.Enabled());  // a closed ledger's grid is never disabled here
  }
  form->m_bClosed = false;
  auto dates = std::make_unique<std::vector<Date>>(std::vector{Date::FromYmd(2009, 1, 1)});
  form->FillGridDates(dates);
  EXPECT_EQ(LockedCells(), std::vector<bool>{false});
}

}  // namespace
}  // namespace ostrel::testing
