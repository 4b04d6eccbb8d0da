// The fiscal-year tree: the first fill (with the updater creating the first
// year of an empty table), the 50-year limit, stepping the start year, and
// the failures that keep the dialog from opening.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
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

}  // namespace
}  // namespace ostrel::testing
