// Period layouts: the dates the templates generate, the calendar-month year,
// and which start dates and layout choices a person has.
#include "periods/layouts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "month_starts.h"
#include "platform/date.h"
#include "platform/error.h"
#include "support/error_number.h"

namespace ostrel::periods {
namespace {

using platform::Date;

// A template has four characters per period, month then day, so 12 periods need 48. A length that
// does not fit the count gives no list at all, whereas a month that is refused leaves the dates
// made before it: "010102010001" keeps 2009-01-01 and 2009-02-01. Dates that are complete but do
// not rise are refused with the full list.
TEST(BuildPeriodDatesTest, TemplatesGiveDatesOrRefuse) {
  const std::vector<std::string> calendar13 = Calendar13(2009);
  struct Case {
    const char* name;
    int16_t count;
    std::string templateText;
    bool result;
    bool listMade;  // false: no list at all
    std::vector<std::string> dates;
  };
  // The day is counted on from the start of the month without a limit: February 2009 has 28 days,
  // so "0231" is 2009-03-03. A day of "xx" reads as 0, the day before the first, so "01xx" is
  // 2008-12-31 and is still accepted. In "04011601" month 16 is April 2010, a full year after the
  // first start, which is refused.
  const std::vector<Case> cases = {
      {"12-period template", 12, kTemplate12, true, true, FirstOfMonths(2009, 1, 12)},
      {"13-period template", 13, kTemplate13, true, true, calendar13},
      {"year from April, months above 12 in the next year", 12, "040105010601070108010901100111011201130114011501",
       true, true, FirstOfMonths(2009, 4, 12)},
      {"1301 later stands for January of the next year", 2, "12011301", true, true, {"2009-12-01", "2010-01-01"}},
      {"last date past the year end", 2, "04011601", false, true, {"2009-04-01", "2010-04-01"}},
      {"one character short", 12, std::string(kTemplate12).substr(1), false, false, {}},
      {"one group too many", 11, kTemplate12, false, false, {}},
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
    const LayoutDates layout = BuildPeriodDates(2009, c.count, c.templateText);
    EXPECT_EQ(layout.fits, c.result);
    // An ASSERT, because the list is dereferenced below when one is expected.
    ASSERT_EQ(layout.dates.has_value(), c.listMade);
    if (c.listMade) {
      EXPECT_EQ(Texts(*layout.dates), c.dates);
    }
  }
}

// Twelve starts are needed, each at midnight on the first of its month in the year given.
TEST(LayoutsTest, CalendarMonthYearsAreRecognisedExactly) {
  const std::vector<Date> calendar = FirstsOfMonths(2009, 1, 12);
  struct Case {
    const char* name;
    std::vector<Date> starts;
    int32_t year;
    bool calendar;
  };
  std::vector<Date> dayOff = calendar;
  dayOff[2] = Date::FromYmd(2009, 3, 2);
  std::vector<Date> withTime = calendar;
  // The day is still 1 March, so comparing only the calendar date would miss the difference.
  withTime[2] = platform::TextToDate("2009-03-01 08:00:00");
  std::vector<Date> thirteen = calendar;
  // The first twelve starts remain correct, so this case fails only through the number of starts.
  thirteen.push_back(Date::FromYmd(2009, 12, 31));
  const std::vector<Date> threeDigits = FirstsOfMonths(209, 1, 12);
  const std::vector<Case> cases = {
      {"all on the first", calendar, 2009, true},
      {"one day off", dayOff, 2009, false},
      {"carrying a time of day", withTime, 2009, false},
      {"another year's firsts", calendar, 2010, false},
      {"thirteen periods", thirteen, 2009, false},
      {"eleven periods", std::vector<Date>(calendar.begin(), calendar.end() - 1), 2009, false},
      {"a year of three digits", threeDigits, 209, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FollowsCalendarMonths(c.starts, c.year), c.calendar);
  }
}

// A closed ledger locks the start year and calendar months; an open one
// locks nothing and leaves the layout to the person in the start year unless
// the calendar months hold it.
TEST(LayoutsTest, LocksAndTheFreeLayoutFollowLedgerYearAndCalendarMonths) {
  struct Case {
    bool closed;
    bool startYear;
    bool byMonth;
    bool locked;
    bool free;
  };
  // All eight combinations are listed. A closed ledger locks the start year, and any other year
  // that follows calendar months; the layout is free only for the start year of an open ledger
  // without calendar months. The two answers are not opposites: a closed ledger's other year
  // without calendar months is neither locked nor free.
  const std::vector<Case> cases = {
      {true, true, false, true, false},    {true, true, true, true, false},    {true, false, false, false, false},
      {true, false, true, true, false},    {false, true, false, false, true},  {false, true, true, false, false},
      {false, false, false, false, false}, {false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closed ? "closed" : "open") + (c.startYear ? ", start year" : ", other year") +
                 (c.byMonth ? ", calendar months" : ""));
    EXPECT_EQ(LayoutLocksStarts(c.closed, c.startYear, c.byMonth), c.locked);
    EXPECT_EQ(LayoutIsFree(c.closed, c.startYear, c.byMonth), c.free);
  }
}

// Calendar months disable an open ledger's grid and clearing them enables it;
// a closed ledger's grid is left as it is.
TEST(LayoutsTest, CalendarMonthsDisableAnOpenLedgersGrid) {
  // The first argument says whether the ledger is closed, the second whether calendar months are
  // chosen. An empty answer is not the same as false, which would disable the grid.
  EXPECT_EQ(GridEnabledUnder(false, true), false);
  EXPECT_EQ(GridEnabledUnder(false, false), true);
  EXPECT_EQ(GridEnabledUnder(true, true), std::nullopt);
  EXPECT_EQ(GridEnabledUnder(true, false), std::nullopt);
}

// A node's year is a 16-bit number: out of that range there is none, and a
// text that is no number fails.
TEST(LayoutsTest, ANodesYearIsASixteenBitNumber) {
  struct Case {
    const char* text;
    std::optional<int16_t> year;
  };
  // A fraction is rounded, not refused, so "2009.5" gives 2010. The four whole numbers around the
  // limits show that 32767 and -32768 still fit, while one step further gives no year.
  const std::vector<Case> cases = {
      {"2009", int16_t{2009}}, {" 2009 ", int16_t{2009}}, {"32767", int16_t{32767}}, {"-32768", int16_t{-32768}},
      {"32768", std::nullopt}, {"-32769", std::nullopt},  {"2009.5", int16_t{2010}}, {"100000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(NodeYear(c.text), c.year);
  }
  // Text that is no number throws, unlike a number out of range, so a caller has two ways of
  // failing to deal with.
  for (const char* text : {"abc", "", "2009a"}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    EXPECT_EQ(testing::ErrorNumberOf([text] { NodeYear(text); }), platform::kErrTypeMismatch);
  }
}

// The calendar flag decides between two answers for 12 periods. The other counts tried here, an
// empty year with 0 included, get the thirteen-period controls.
TEST(LayoutsTest, StoredYearsChooseTheLayoutControls) {
  EXPECT_EQ(LayoutOfStored(12, true), StoredLayout::CalendarMonths);
  EXPECT_EQ(LayoutOfStored(12, false), StoredLayout::Twelve);
  for (int32_t count : {0, 4, 11, 13, 14}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(LayoutOfStored(count, false), StoredLayout::Thirteen);
  }
}

TEST(LayoutsTest, ALockedStartSaysWhy) {
  struct Case {
    bool closed;
    bool startYear;
    bool byMonth;
    LockReason reason;
  };
  // The closed ledger is named first when it holds the start year, even if calendar months hold it
  // as well. With all three flags false the answer is still ClosedLedger, so getting a reason does
  // not mean that the start is locked.
  const std::vector<Case> cases = {
      {true, true, true, LockReason::ClosedLedger},    {true, true, false, LockReason::ClosedLedger},
      {true, false, true, LockReason::CalendarMonths}, {false, true, true, LockReason::CalendarMonths},
      {false, false, false, LockReason::ClosedLedger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closed ? "closed" : "open") + (c.startYear ? ", start year" : ", other year") +
                 (c.byMonth ? ", calendar months" : ""));
    EXPECT_EQ(WhyStartIsLocked(c.closed, c.startYear, c.byMonth), c.reason);
  }
}

TEST(LayoutsTest, StartPeriodsAndYearsWithinRange) {
  EXPECT_TRUE(StartPeriodPastLayout(13, 12));
  EXPECT_FALSE(StartPeriodPastLayout(12, 12));
  // The start period is compared unrounded: rounding half to even or cutting off the fraction
  // would turn 12.5 into 12 and let it pass.
  EXPECT_TRUE(StartPeriodPastLayout(12.5, 12));
  // Both limits, 100 and 9999, are inside the range.
  for (int32_t year : {100, 2009, 9999}) EXPECT_TRUE(YearHoldsDates(year)) << year;
  for (int32_t year : {99, 0, -1, 10000, 20091}) EXPECT_FALSE(YearHoldsDates(year)) << year;
}

}  // namespace
}  // namespace ostrel::periods
