// Loading a year's periods when its node is clicked: the grid's contents, the
// recognition of calendar-month years, the layout controls, and the question
// before leaving a year with unsaved dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/date.h"

namespace ostrel::testing {
namespace {

// Twelve periods of `year` on the given day of each month (0: the 1st with
// one exception in period 3 written by `third`).
void AddTwelve(TestAccountSet& set, int year, const std::string& third) {
  for (int p = 1; p <= 12; ++p) {
    const std::string start = p == 3 ? third : platform::DateToDbText(platform::Date::FromYmd(year, p, 1));
    set.AddPeriod(year, p, start, platform::DateToDbText(platform::Date::FromYmd(year, p + 1, 0)));
  }
}

TEST_P(DialogEngineTest, LoadFillsTheGridFromTheStoredPeriods) {
  set->AddCalendarYear(2009, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ui.SetTwipsPerPixel(12.0);
  ASSERT_TRUE(Open());
  auto& qr = form->qr;
  ASSERT_EQ(qr.RowCount(), 14);
  EXPECT_EQ(qr.Cell(1, 1).CellText(), "会计期间");
  EXPECT_EQ(qr.Cell(1, 2).CellText(), "开始时间");
  EXPECT_FLOAT_EQ(qr.ColWidth(1), 130.0f * 12.0f);
  EXPECT_FLOAT_EQ(qr.ColWidth(2), 170.0f * 12.0f);
  EXPECT_EQ(qr.Option(3), 4);
  for (int r = 2; r <= 14; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(qr.Cell(r, 1).CellText(), std::to_string(r - 1));
    EXPECT_TRUE(qr.Cell(r, 2).CellMarked());
    EXPECT_FALSE(qr.Cell(r, 2).CellLocked());
  }
  EXPECT_EQ(qr.Cell(2, 2).CellText(), "2009-01-01");
  EXPECT_EQ(qr.Cell(2, 2).CellData(), platform::Variant(platform::Date::FromYmd(2009, 1, 31)));
  EXPECT_EQ(qr.Cell(13, 2).CellData(), platform::Variant(platform::Date::FromYmd(2009, 12, 30)));
  EXPECT_EQ(qr.Cell(14, 2).CellText(), "2009-12-31");
  EXPECT_TRUE(qr.HasFocus());
  EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
  EXPECT_FALSE(form->HasUnsavedDates());
  // Thirteen periods: opt13, and the start period may reach 13.
  EXPECT_TRUE(form->opt13.Value());
  EXPECT_EQ(form->chkMonth.Value(), 0);
  EXPECT_EQ(form->udCurPeriod.Max(), 13);
  EXPECT_TRUE(form->opt12.Enabled());
  EXPECT_TRUE(form->opt13.Enabled());
  EXPECT_TRUE(form->chkMonth.Enabled());
}

// Only twelve periods on the first of January to December of the year itself,
// at midnight, make a calendar-month year.
TEST_F(DialogTest, CalendarMonthYearsAreRecognisedExactly) {
  struct Case {
    const char* name;
    std::string third;  // start of period 3
    bool calendar;
  };
  const std::vector<Case> cases = {
      {"all on the first", "2009-03-01 00:00:00", true},
      {"one day off", "2009-03-02 00:00:00", false},
      {"carrying a time of day", "2009-03-01 08:00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(contracts::Engine::SQLite);
    AddTwelve(*set, 2009, c.third);
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    EXPECT_EQ(form->chkMonth.Value(), c.calendar ? 1 : 0);
    EXPECT_TRUE(form->opt12.Value());
    EXPECT_EQ(form->udCurPeriod.Max(), 12);
    EXPECT_EQ(LockedCells(), std::vector<bool>(12, c.calendar));
    // The stored dates stay as they are: loading changes nothing.
    EXPECT_FALSE(form->HasUnsavedDates());
    EXPECT_EQ(form->qr.Enabled(), !c.calendar);
    // For the start year: with calendar months only the check box stays free.
    EXPECT_EQ(form->opt12.Enabled(), !c.calendar);
    EXPECT_EQ(form->opt13.Enabled(), !c.calendar);
    EXPECT_TRUE(form->chkMonth.Enabled());
  }
}

// A count other than 12 or 13 loaded under opt12 is rewritten by opt13's
// handler into the 13-period calendar layout, which counts as a change;
// loaded while opt13 is already selected it keeps its stored rows.
TEST_F(DialogTest, OddPeriodCountsFollowTheOptionSelectedBefore) {
  for (int p = 1; p <= 4; ++p) {
    set->AddPeriod(2010, p, platform::DateToDbText(platform::Date::FromYmd(2010, 3 * p - 2, 1)),
                   platform::DateToDbText(platform::Date::FromYmd(2010, 3 * p + 1, 0)));
  }
  set->AddCalendarYear(2009, 12);
  set->AddCalendarYear(2011, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(form->opt12.Value());

  ASSERT_TRUE(ClickNode("2010a"));
  std::vector<std::string> calendar13;
  for (int m = 1; m <= 12; ++m) calendar13.push_back(platform::DateToText(platform::Date::FromYmd(2010, m, 1)));
  calendar13.push_back("2010-12-31");
  EXPECT_EQ(GridDates(), calendar13);
  EXPECT_TRUE(form->opt13.Value());
  EXPECT_TRUE(form->HasUnsavedDates());

  // Leaving it asks; from a 13-period year the odd year keeps its rows.
  AnswerNo();
  ASSERT_TRUE(ClickNode("2011a"));
  ASSERT_TRUE(form->opt13.Value());
  ASSERT_TRUE(ClickNode("2010a"));
  EXPECT_EQ(GridDates(), (std::vector<std::string>{"2010-01-01", "2010-04-01", "2010-07-01", "2010-10-01"}));
  EXPECT_FALSE(form->HasUnsavedDates());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"是否保存修改？"});
}

TEST_F(DialogTest, OtherYearsLeaveOnlyTheCheckBoxFree) {
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 12);
  set->AddCalendarYear(2011, 13);
  AddTwelve(*set, 2012, "2012-03-15 00:00:00");
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  struct Case {
    const char* key;
    bool opt12;
  };
  for (const Case& c : {Case{"2010a", true}, Case{"2011a", false}, Case{"2012a", true}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(ClickNode(c.key));
    EXPECT_EQ(form->opt12.Value(), c.opt12);
    EXPECT_FALSE(form->opt12.Enabled());
    EXPECT_FALSE(form->opt13.Enabled());
    EXPECT_EQ(form->chkMonth.Enabled(), c.opt12);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(DialogTest, ClosedLedgerFreesNoLayoutForAnyYear) {
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "Closed", "1");
  ASSERT_TRUE(Open());
  for (const char* key : {"2009a", "2010a"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(ClickNode(key));
    EXPECT_FALSE(form->opt12.Enabled());
    EXPECT_FALSE(form->opt13.Enabled());
    EXPECT_FALSE(form->chkMonth.Enabled());  // opt13 is selected
    EXPECT_FALSE(form->txtCurYear.Enabled());
    EXPECT_FALSE(form->udCurYear.Enabled());
    EXPECT_FALSE(form->txtCurPeriod.Enabled());
    EXPECT_FALSE(form->udCurPeriod.Enabled());
  }
}

// The question before leaving a year, including the root, whose key becomes
// the tree's tag before the first year is handled: after No it is asked again.
TEST_F(DialogTest, LeavingAnEditedYearAsks) {
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(MessageTexts().empty());  // the first load has no snapshot to compare

  // The shown node, and another year without changes, ask nothing.
  const auto& runs = RecordHandlers();
  ASSERT_TRUE(ClickNode("2009a"));
  EXPECT_EQ(GridDates().front(), "2009-01-01");
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_TRUE(ClickNode("2009a"));
  EXPECT_TRUE(MessageTexts().empty());

  ASSERT_TRUE(EditCell(3, "2009-02-20"));
  AnswerNo();
  AnswerNo();
  ASSERT_TRUE(ClickNode("All"));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"是否保存修改？", "是否保存修改？"}));
  EXPECT_EQ(SelectedKey(), "2009a");
  EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
  EXPECT_EQ(GridDates()[1], "2009-02-01");  // reloaded: the edit is dropped
  EXPECT_EQ(StoredStarts(2009)[1], "2009-02-01");
  // The person's clicks; the root re-enters the handler directly.
  EXPECT_EQ(runs, (std::vector<std::string>{"NodeClick:2009a", "NodeClick:2010a", "NodeClick:2009a", "NodeClick:All"}));
}

// The second question of a root click is asked under the root's key, which
// names no year: Yes there saves the edits as the year the grid shows, before
// the first year is loaded.
TEST_P(DialogEngineTest, YesToTheRootsSecondQuestionSavesTheYearShown) {
  for (const char* shown : {"2010a", "2009a"}) {
    SCOPED_TRACE(shown);
    Start(GetParam());
    set->AddCalendarYear(2009, 13);
    set->AddCalendarYear(2010, 13);
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickNode(shown));
    const std::string year = std::string(shown).substr(0, 4);
    ASSERT_TRUE(EditCell(3, year + "-02-20"));
    ui.ClearEvents();

    AnswerNo();
    AnswerYes();
    AnswerOk();  // the success notice
    ASSERT_TRUE(ClickNode("All"));
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"是否保存修改？", "是否保存修改？", "会计期间修改成功！"}));
    EXPECT_TRUE(ui.Notations().empty()) << ui.Notations().front().text;
    EXPECT_EQ(StoredStarts(std::stoi(year))[1], year + "-02-20");
    EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2010}));
    EXPECT_EQ(SelectedKey(), "2009a");
    EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
    EXPECT_EQ(GridDates()[1], std::string(shown) == "2009a" ? "2009-02-20" : "2009-02-01");
    EXPECT_FALSE(form->HasUnsavedDates());
    ExpectInvariantsHold();
    ui.ClearEvents();
  }
}

TEST_F(DialogTest, RootClickWithoutYearsIsToldNotThrown) {
  set->AddCalendarYear(2009, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  form->tvwPeriod.Nodes().Clear();
  form->tvwPeriod.Nodes().Add("", "All", "会计期间", "All", "All");
  form->tvwPeriod.SetTag("");
  AnswerOk();
  EXPECT_TRUE(ClickNode("All"));
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].icon, platform::MsgIcon::Warning);
}

// A year whose load fails never lends its name to another year's dates: a
// failed click leaves the year shown before shown and selected (its unsaved
// edits with it), a failed refresh leaves an empty grid that names no year.
TEST_P(DialogEngineTest, FailedLoadKeepsNoYearUnderAnotherName) {
  auto prepare = [this] {
    Start(GetParam());
    set->AddCalendarYear(2009, 13);
    set->AddCalendarYear(2010, 13);
    set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 4");
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(EditCell(3, "2009-02-15"));
    ui.ClearEvents();
  };
  auto nullStarts2010 = [this] {
    return set->Open()
        ->Query("SELECT COUNT(*) FROM t_PeriodDate WHERE FYear = 2010 AND FStartDate IS NULL")
        ->Field(0)
        .ToDouble();
  };

  {
    SCOPED_TRACE("a person's click");
    prepare();
    const std::vector<std::string> edited = GridDates();
    AnswerNo();  // leave the edits unsaved
    AnswerOk();  // the failure
    ASSERT_TRUE(ClickNode("2010a"));
    ASSERT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(SelectedKey(), "2009a");
    EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
    EXPECT_EQ(GridDates(), edited);
    // OK writes the edits as 2009's, and 2010 keeps what it had.
    AnswerOk();  // the success notice
    ASSERT_TRUE(ClickOK());
    EXPECT_EQ(StoredStarts(2009)[1], "2009-02-15");
    EXPECT_EQ(nullStarts2010(), 1);
  }
  {
    SCOPED_TRACE("the refresh after a step of the start year");
    prepare();
    AnswerNo();  // leave the edits unsaved
    AnswerOk();  // the failure
    SpinYear(1);
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(form->txtCurYear.Text(), "2010");
    EXPECT_EQ(form->qr.RowCount(), 1);
    EXPECT_EQ(form->tvwPeriod.Tag(), "");
    EXPECT_EQ(SelectedKey(), "");
    EXPECT_FALSE(form->HasUnsavedDates());  // the empty grid is its own snapshot
    // OK has no year to save.
    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->IsLoaded());
    ASSERT_EQ(ui.Notations().size(), 1u);
    EXPECT_EQ(ui.Notations()[0].text, "启用会计年度2010没有会计期间，不能保存。");
    EXPECT_EQ(StoredStarts(2009)[1], "2009-02-01");
    EXPECT_EQ(nullStarts2010(), 1);
    EXPECT_EQ(form->GetProfile("GL", "StartYear"), "2009");
  }
}

// A stored date that is Null or no date ends the load; the person's click is
// told the failure, and the dialog goes on.
TEST_F(DialogTest, UnusableStoredDatesAreToldOnClick) {
  set->AddCalendarYear(2009, 13);
  set->AddPeriod(2010, 1, "2010-01-01 00:00:00", "2010-12-31 00:00:00");
  set->Open()->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (2011, 1, NULL, NULL)");
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  AnswerOk();
  EXPECT_TRUE(ClickNode("2011a"));
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].icon, platform::MsgIcon::Warning);
  // The dialog still works: another year loads, and nothing was left unsaved.
  ASSERT_TRUE(ClickNode("2010a"));
  EXPECT_EQ(GridDates().front(), "2010-01-01");
}

}  // namespace
}  // namespace ostrel::testing
