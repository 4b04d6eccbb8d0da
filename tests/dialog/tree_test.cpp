// The fiscal-year tree: the first fill (with the updater creating the first
// year of an empty table), the 50-year limit, stepping the start year, and
// the failures that keep the dialog from opening.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/save_scope.h"
#include "dialog_fixture.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::testing {
namespace {

std::vector<std::string> YearsFrom(int first, int count) {
  std::vector<std::string> years;
  for (int i = 0; i < count; ++i) years.push_back(std::to_string(first + i));
  return years;
}

TEST_P(DialogEngineTest, EmptyTableHasTheUpdaterCreateTheStartYear) {
  struct Case {
    const char* name;
    std::string profileYear;  // "" for no entry
    int expectedYear;
  };
  const std::vector<Case> cases = {
      {"no profile start year: the current year", "", CurrentYear()},
      {"profile start year 2008", "2008", 2008},
      {"profile start year with trailing text", "2008abc", 2008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GetParam());
    if (!c.profileYear.empty()) set->SetProfile("GL", "StartYear", c.profileYear);
    const auto& calls = SpyOnUpdater();
    ASSERT_TRUE(form->RefreshPeriodDate(0, 0));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "ModifyPeriodDate");
    EXPECT_EQ(calls[0].year, c.expectedYear);
    EXPECT_EQ(calls[0].periodDates, "");
    EXPECT_EQ(calls[0].connectString, set->ConnectString());
    EXPECT_EQ(StoredYears(), std::vector<int>{c.expectedYear});
    EXPECT_EQ(TreeYears(), YearsFrom(c.expectedYear, 1));
    // Before the show the root is collapsed and no year is selected.
    EXPECT_EQ(SelectedKey(), "");
    EXPECT_FALSE(form->tvwPeriod.Nodes().Item("All").Expanded());
    EXPECT_TRUE(form->IsLoaded());
  }
}

TEST_P(DialogEngineTest, StoredYearsAreListedFromTheStartYearOn) {
  for (int year = 2005; year <= 2010; ++year) set->AddCalendarYear(year);
  set->SetProfile("GL", "StartYear", "2007");
  const auto& calls = SpyOnUpdater();
  ASSERT_TRUE(Open());
  EXPECT_TRUE(calls.empty());  // the table holds periods: nothing to create
  EXPECT_EQ(TreeYears(), YearsFrom(2007, 4));
  auto& root = form->tvwPeriod.Nodes().Item("All");
  EXPECT_EQ(root.Text(), "会计期间");
  EXPECT_EQ(root.Image(), "All");
  EXPECT_EQ(root.SelectedImage(), "All");
  auto& year = form->tvwPeriod.Nodes().Item("2008a");
  EXPECT_EQ(year.Parent(), &root);
  EXPECT_EQ(year.Image(), "Closed");
  EXPECT_EQ(year.SelectedImage(), "Open");
  EXPECT_EQ(SelectedKey(), "2007a");
  EXPECT_TRUE(root.Expanded());
}

TEST_P(DialogEngineTest, AtMostFiftyYearsAreListed) {
  std::vector<contracts::Statement> rows;
  for (int year = 1990; year < 2050; ++year) {
    rows.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, 1, ?, ?)",
                    {year, std::to_string(year) + "-01-01 00:00:00", std::to_string(year) + "-12-31 00:00:00"}});
  }
  set->Open()->ExecuteBatch(rows);
  set->SetProfile("GL", "StartYear", "1990");
  ASSERT_TRUE(form->RefreshPeriodDate(0, 0));
  EXPECT_EQ(TreeYears(), YearsFrom(1990, 50));
}

// Stepping the start year rebuilds the tree from the new year on, behind the
// hourglass, and loads the new year.
TEST_P(DialogEngineTest, SteppingTheStartYearListsFromTheNewYear) {
  for (int year = 2009; year <= 2011; ++year) set->AddCalendarYear(year);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  const auto& calls = SpyOnUpdater();
  ui.ClearEvents();
  SpinYear(1);
  EXPECT_EQ(form->txtCurYear.Text(), "2010");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "AddDate");
  EXPECT_EQ(calls[0].year, 2010);
  EXPECT_EQ(TreeYears(), YearsFrom(2010, 2));
  EXPECT_EQ(SelectedKey(), "2010a");
  EXPECT_EQ(form->tvwPeriod.Tag(), "2010a");
  EXPECT_EQ(GridDates().front(), "2010-01-01");
  EXPECT_TRUE(form->tvwPeriod.Visible());
  std::vector<platform::MousePointer> pointers;
  for (const auto& event : ui.Events()) {
    if (event.kind == platform::UiEvent::Kind::Pointer) pointers.push_back(event.pointer);
  }
  EXPECT_EQ(pointers, (std::vector{platform::MousePointer::Hourglass, platform::MousePointer::Arrow}));
  EXPECT_TRUE(MessageTexts().empty());

  // A year without periods is created by the updater and then listed.
  SpinYear(-2);
  EXPECT_EQ(form->txtCurYear.Text(), "2008");
  EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009, 2010, 2011}));
  EXPECT_EQ(TreeYears(), YearsFrom(2008, 4));
  EXPECT_EQ(SelectedKey(), "2008a");
  EXPECT_EQ(GridDates().front(), "2008-01-01");
}

// The limit is the last stored year itself: stepping onto it is allowed,
// stepping past it is refused with the message naming it.
TEST_P(DialogEngineTest, StartYearPastTheLastStoredYearIsRefused) {
  set->AddCalendarYear(2009);
  set->AddCalendarYear(2010);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  SpinYear(1);
  EXPECT_EQ(form->txtCurYear.Text(), "2010");
  EXPECT_EQ(SelectedKey(), "2010a");
  EXPECT_TRUE(MessageTexts().empty());

  const auto& calls = SpyOnUpdater();
  AnswerOk();
  SpinYear(1);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  const platform::UiEvent box = ui.MessageBoxes()[0];
  EXPECT_EQ(box.text, "启用会计年度不能大于2010");
  EXPECT_EQ(box.title, "Quorin提示");
  EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
  EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
  EXPECT_TRUE(calls.empty());                  // refused before the updater is created
  EXPECT_EQ(form->txtCurYear.Text(), "2010");  // back on the year shown
  EXPECT_EQ(TreeYears(), YearsFrom(2010, 1));
  EXPECT_EQ(SelectedKey(), "2010a");
  EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2010}));
}

// A step that cannot be carried out (the limit, an updater that fails) puts
// the box back on the year shown, and nothing is added or deleted. The limit
// is settled before anything is asked; unsaved edits are asked about before
// the updater provides the year, and No keeps them in the grid when the
// updater then fails (ProvidingTheYearFailsAfterTheSave, year_change_test,
// answers Yes).
TEST_P(DialogEngineTest, RefusedStartYearStepAsksAndSavesNothing) {
  struct FailingUpdater : contracts::IPeriodUpdater {
    explicit FailingUpdater(int32_t number) : number(number) {}
    void ModifyPeriodDate(std::string&, double, std::string&) override {}
    void AddDate(std::string&, int32_t&) override { throw platform::Error(number, "期间更新失败", "Calvex.clsUpdate"); }
    int32_t number;
  };
  struct Case {
    const char* name;
    int32_t updaterFailure;  // 0: the real updater
    int steps;
    bool edit;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"past the last stored year", 0, 1, false, "启用会计年度不能大于2010"},
      {"past the last stored year, with unsaved edits", 0, 1, true, "启用会计年度不能大于2010"},
      {"updater fails, with unsaved edits", platform::kErrDatabase, -1, true, "期间更新失败"},
      {"updater meets a save elsewhere", contracts::kErrLockTimeout, -1, true, "该账套正由其他用户保存，请稍后再试。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GetParam());
    set->AddCalendarYear(2009, 13);
    set->AddCalendarYear(2010, 13);
    set->SetProfile("GL", "StartYear", "2010");
    ASSERT_TRUE(Open());
    if (c.edit) {
      ASSERT_TRUE(EditCell(3, "2010-02-15"));
    }
    const std::vector<std::string> grid = GridDates();
    ui.ClearEvents();
    const bool asked = c.edit && c.updaterFailure != 0;  // the limit is settled first
    {
      platform::ScopedRegistryOverride registry;
      if (c.updaterFailure != 0) {
        registry.Register(contracts::kProgIdPeriodUpdater,
                          [number = c.updaterFailure] { return std::make_shared<FailingUpdater>(number); });
      }
      if (asked) AnswerNo();
      AnswerOk();
      SpinYear(c.steps);
    }
    if (asked) {
      EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"是否保存修改？", c.warning}));
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.warning});
    }
    EXPECT_EQ(form->txtCurYear.Text(), "2010");
    EXPECT_EQ(form->txtCurYear.Tag(), "2010");
    EXPECT_EQ(SelectedKey(), "2010a");
    EXPECT_EQ(GridDates(), grid);
    EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2010}));
    EXPECT_EQ(StoredStarts(2010)[1], "2010-02-01");
    EXPECT_EQ(form->GetProfile("GL", "StartYear"), "2010");

    // OK stores the year the box shows again, with the edits if there were any.
    if (c.edit) AnswerOk();  // the success notice
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(set->Open()
                  ->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory='GL' AND FKey='StartYear'")
                  ->Field(0)
                  .ToText(),
              "2010");
    // A commit removes the years before the start year.
    EXPECT_EQ(StoredYears(), c.edit ? (std::vector<int>{2010}) : (std::vector<int>{2009, 2010}));
    EXPECT_EQ(StoredStarts(2010)[1], c.edit ? "2010-02-15" : "2010-02-01");
  }
}

// A start year between two stored years that are too close for it cannot be
// laid out without overlapping one of them: the step is refused like the
// others, naming both years and the dates, and nothing is added; the edits
// asked about first (No) stay in the grid.
TEST_P(DialogEngineTest, StartYearThatWouldOverlapANeighbourIsNotAdded) {
  for (int p = 1; p <= 12; ++p) {
    const platform::Date start = platform::Date::FromYmd(2011, p, 13);
    const platform::Date end = p < 12 ? platform::Date::FromYmd(2011, p + 1, 12) : platform::Date::FromYmd(2012, 1, 12);
    set->AddPeriod(2011, p, platform::DateToDbText(start), platform::DateToDbText(end));
  }
  set->AddCalendarYear(2013);
  set->SetProfile("GL", "StartYear", "2013");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickCheck());
  ASSERT_TRUE(EditCell(3, "2013-02-15"));
  const std::vector<std::string> grid = GridDates();
  ui.ClearEvents();

  AnswerNo();
  AnswerOk();
  SpinYear(-1);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"是否保存修改？",
                                      "2012年最后一期结束时间(2013-01-12)必须早于2013年第一期开始时间(2013-01-01)！"}));
  EXPECT_EQ(form->txtCurYear.Text(), "2013");
  EXPECT_EQ(SelectedKey(), "2013a");
  EXPECT_EQ(GridDates(), grid);
  EXPECT_EQ(StoredYears(), (std::vector<int>{2011, 2013}));
  EXPECT_EQ(StoredStarts(2013)[1], "2013-02-01");
}

// A stored neighbour whose boundary date cannot be read (2011's first start
// is Null) cannot show whether the new start year would overlap it: the step
// is refused naming that year and period, and 2010 is not laid out from
// 2009's April layout over 2011's first three months.
TEST_P(DialogEngineTest, StartYearNextToAnUnreadableBoundaryIsNotAdded) {
  for (int p = 1; p <= 12; ++p) {
    const platform::Date start = platform::Date::FromYmd(2009, p + 3, 1);
    const platform::Date end = platform::Date::FromYmd(2009, p + 4, 1).AddDays(-1);
    set->AddPeriod(2009, p, platform::DateToDbText(start), platform::DateToDbText(end));
  }
  set->AddCalendarYear(2011);
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2011 AND FPeriod = 1");
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ui.ClearEvents();

  AnswerOk();
  SpinYear(1);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"2011年第1期的日期无法读取，无法检查会计期间是否与该年重叠，未作任何修改。"
                                     "请先修正该期间的日期。"});
  EXPECT_EQ(form->txtCurYear.Text(), "2009");
  EXPECT_EQ(SelectedKey(), "2009a");
  EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2011}));

  // An edit of 2009 meets the same boundary when OK has the updater check it.
  ui.ClearEvents();
  ASSERT_EQ(form->chkMonth.Value(), 0);
  ASSERT_TRUE(EditCell(3, "2009-05-15"));
  ASSERT_TRUE(ClickOK());
  ASSERT_EQ(ui.Notations().size(), 1u);
  EXPECT_EQ(ui.Notations()[0].text,
            "2011年第1期的日期无法读取，无法检查会计期间是否与该年重叠，未作任何修改。请先修正该期间的日期。");
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_EQ(StoredStarts(2009)[1], "2009-05-01");
}

// The up-downs step the number the boxes show: a start year stored beyond
// the up-down's range does not jump to its end (nor is that year added), and
// a start period the profile gives beyond the start year's 12 periods steps
// down to 12, not 11.
TEST_P(DialogEngineTest, TheUpDownsStepTheNumberShown) {
  set->AddCalendarYear(9999);
  set->SetProfile("GL", "StartYear", "9999");
  set->SetProfile("GL", "StartPeriod", "13");
  ASSERT_TRUE(Open());
  ASSERT_EQ(form->udCurYear.Max(), 2100);
  ASSERT_EQ(form->udCurPeriod.Max(), 12);
  ui.ClearEvents();

  SpinYear(1);
  EXPECT_EQ(form->txtCurYear.Text(), "9999");
  EXPECT_EQ(StoredYears(), std::vector<int>{9999});
  SpinPeriod(-1);
  EXPECT_EQ(form->txtCurPeriod.Text(), "12");
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(DialogTest, SteppingTheYearWithUnsavedEditsAsksFirst) {
  for (int year = 2009; year <= 2010; ++year) set->AddCalendarYear(year, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(EditCell(3, "2009-02-15"));
  ASSERT_EQ(GridDates()[1], "2009-02-15");

  // No: the edits are dropped when the new year is loaded.
  AnswerNo();
  SpinYear(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"是否保存修改？"});
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].icon, platform::MsgIcon::Question);
  EXPECT_EQ(StoredStarts(2009)[1], "2009-02-01");
  EXPECT_EQ(SelectedKey(), "2010a");

  // Yes: SavePro stores the edits and the start year now shown.
  ASSERT_TRUE(EditCell(3, "2010-02-15"));
  AnswerYes();
  AnswerOk();  // the success notice
  SpinYear(-1);
  EXPECT_EQ(StoredStarts(2010)[1], "2010-02-15");
  EXPECT_EQ(form->GetProfile("GL", "StartYear"), "2009");
  EXPECT_EQ(SelectedKey(), "2009a");
}

// Stepping the start year onto the year shown reloads it: No discards the
// edits, so that what OK writes afterwards is what the database holds.
TEST_P(DialogEngineTest, SteppingOntoTheShownYearReloadsIt) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "Yes" : "No");
    Start(GetParam());
    for (int year = 2009; year <= 2010; ++year) set->AddCalendarYear(year, 13);
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickNode("2010a"));
    ASSERT_TRUE(EditCell(3, "2010-02-15"));
    Answer(save ? platform::MsgAnswer::Yes : platform::MsgAnswer::No);
    if (save) AnswerOk();  // the success notice
    SpinYear(1);
    EXPECT_EQ(MessageTexts().front(), "是否保存修改？");
    EXPECT_EQ(SelectedKey(), "2010a");
    const std::string stored = save ? "2010-02-15" : "2010-02-01";
    EXPECT_EQ(StoredStarts(2010)[1], stored);
    EXPECT_EQ(GridDates()[1], stored);
    EXPECT_FALSE(form->HasUnsavedDates());

    // OK writes the settings of the dates stored.
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    auto profile = set->Open()->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory='GL' AND FKey='PeriodDates'");
    ASSERT_FALSE(profile->Eof());
    EXPECT_EQ(profile->Field(0).ToText().substr(0, 8), save ? "01010215" : "01010201");
    EXPECT_EQ(StoredStarts(2010)[1], stored);
    ui.ClearEvents();
  }
}

TEST_F(DialogTest, FailuresBeforeTheFillKeepTheDialogShut) {
  struct Case {
    const char* name;
    std::function<void(DialogTest&)> prepare;
    std::string expected;  // "" for the engine's own description
  };
  const std::vector<Case> cases = {
      {"no t_PeriodDate", [](DialogTest& t) { t.set->DropTable("t_PeriodDate"); },
       "该账套不是最新版本的账套，请升级后再设置会计期间!"},
      {"no tables at all", [](DialogTest& t) { t.StartWithoutSchema(); },
       "该账套不是最新版本的账套，请升级后再设置会计期间!"},
      {"missing database file",
       [](DialogTest& t) {
         t.form->m_strConnectString = "Provider=SQLite;Data Source=" + t.set->ConnectString() + "x";
       },
       ""},
      {"no connection string", [](DialogTest& t) { t.form->m_strConnectString.clear(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(contracts::Engine::SQLite);
    ui.ClearEvents();
    c.prepare(*this);
    AnswerOk();
    EXPECT_FALSE(form->RefreshPeriodDate(0, 0));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const platform::UiEvent box = ui.MessageBoxes()[0];
    EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
    EXPECT_EQ(box.title, "Quorin提示");
    if (!c.expected.empty()) {
      EXPECT_EQ(box.text, c.expected);
    } else {
      EXPECT_FALSE(box.text.empty());
    }
    EXPECT_EQ(form->tvwPeriod.Nodes().Count(), 0);
  }
}

// A year the updater did not provide has no node: the failure is told, the
// tree lists the years from there on and the grid keeps the year it showed.
TEST_F(DialogTest, MissingNodeAfterTheRefreshIsToldAndTheFillStands) {
  set->AddCalendarYear(2009);
  set->AddCalendarYear(2011);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  struct NoOpUpdater : contracts::IPeriodUpdater {
    void ModifyPeriodDate(std::string&, double, std::string&) override {}
    void AddDate(std::string&, int32_t&) override {}
  };
  platform::ScopedRegistryOverride registry;
  registry.Register(contracts::kProgIdPeriodUpdater, [] { return std::make_shared<NoOpUpdater>(); });
  AnswerOk();
  EXPECT_TRUE(form->RefreshPeriodDate(2010, 0));
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_NE(ui.MessageBoxes()[0].text.find("2010a"), std::string::npos);
  EXPECT_EQ(TreeYears(), YearsFrom(2011, 1));
  EXPECT_EQ(GridDates().front(), "2009-01-01");
}

}  // namespace
}  // namespace ostrel::testing
