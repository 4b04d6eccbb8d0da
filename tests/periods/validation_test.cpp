// The rules a year's start dates and the ledger's start year keep before a
// save may write them.
#include "periods/validation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {
namespace {

using Kind = StartDateProblem::Kind;

TEST(ValidationTest, StartDatesRiseAndStayWithinAYear) {
  struct Case {
    const char* name;
    std::vector<std::string> starts;
    std::optional<Kind> kind;
    int32_t period;
  };
  const std::vector<Case> cases = {
      {"rising within the year", {"2009-01-01", "2009-07-01", "2009-12-31"}, std::nullopt, 0},
      {"one period", {"2009-03-15"}, std::nullopt, 0},
      {"the same day twice", {"2009-01-01", "2009-02-01", "2009-02-01"}, Kind::NotLater, 3},
      {"earlier than the one before", {"2009-01-01", "2009-03-01", "2009-02-01", "2009-01-15"}, Kind::NotLater, 3},
      {"the second period first", {"2009-05-01", "2009-04-01"}, Kind::NotLater, 2},
      {"the last on the anniversary", {"2009-01-01", "2010-01-01"}, Kind::PastAYear, 0},
      {"the last the day before the anniversary", {"2009-01-01", "2009-12-31"}, std::nullopt, 0},
      {"29 February's anniversary is 1 March", {"2008-02-29", "2009-02-28"}, std::nullopt, 0},
      {"past 29 February's anniversary", {"2008-02-29", "2009-03-01"}, Kind::PastAYear, 0},
      {"not rising comes before past a year", {"2009-01-01", "2009-01-01", "2011-01-01"}, Kind::NotLater, 2},
      {"a time of day does not make a start later", {"2009-01-01", "2009-01-01 12:00:00"}, Kind::NotLater, 2},
      {"no periods", {}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<platform::Date> starts;
    for (const std::string& text : c.starts) starts.push_back(platform::TextToDate(text));
    const std::optional<StartDateProblem> problem = CheckStartDates(starts);
    ASSERT_EQ(problem.has_value(), c.kind.has_value());
    if (!problem) continue;
    EXPECT_EQ(problem->kind, *c.kind);
    EXPECT_EQ(problem->period, c.period);
  }
}

// The count is judged before the start period can matter, and the start period is then measured
// against that count: "13" passes with 13 periods and fails with 12. Texts that are no whole
// number, such as "1.5", "" and "abc", are reported as outside the range instead of raising an
// error.
TEST(ValidationTest, TheStartYearNeedsTwelveOrThirteenPeriodsAndAStartPeriodAmongThem) {
  struct Case {
    int32_t count;
    const char* startPeriod;
    std::optional<StartYearProblem> problem;
  };
  const std::vector<Case> cases = {
      {12, "1", std::nullopt},
      {12, "12", std::nullopt},
      {13, "13", std::nullopt},
      {0, "1", StartYearProblem::NoPeriods},
      {11, "1", StartYearProblem::NotTwelveOrThirteen},
      {14, "1", StartYearProblem::NotTwelveOrThirteen},
      {12, "13", StartYearProblem::StartPeriodOutside},
      {12, "0", StartYearProblem::StartPeriodOutside},
      {12, "1.5", StartYearProblem::StartPeriodOutside},
      {12, "", StartYearProblem::StartPeriodOutside},
      {12, "abc", StartYearProblem::StartPeriodOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " periods, start period '" + c.startPeriod + "'");
    // Comparing the optionals whole covers both the kind of problem and its absence.
    EXPECT_EQ(CheckStartYear(c.count, c.startPeriod), c.problem);
  }
}

// The last stored year itself is still allowed; only a later one is refused, so 2011 fails against
// 2010 while 2010 passes. With no stored year there is no upper limit.
TEST(ValidationTest, AStartYearMayNotLieAfterTheLastStoredYear) {
  struct Case {
    int32_t year;
    std::optional<double> lastStored;
    bool refused;
  };
  const std::vector<Case> cases = {
      {2010, 2010.0, false},       {2011, 2010.0, true}, {2009, 2010.0, false},
      {2011, std::nullopt, false}, {0, 2010.0, false},  // the first fill
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " after " + (c.lastStored ? std::to_string(*c.lastStored) : "none"));
    EXPECT_EQ(StartYearPastLastStored(c.year, c.lastStored), c.refused);
  }
}

}  // namespace
}  // namespace ostrel::periods
