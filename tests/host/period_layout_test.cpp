#include "host/period_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/error_number.h"

namespace ostrel::host {
namespace {

using platform::Date;

Date D(int y, int m, int d) {
  return Date::FromYmd(y, m, d);
}

std::vector<std::string> Texts(const std::vector<Date>& dates) {
  std::vector<std::string> texts;
  for (const auto& date : dates) texts.push_back(platform::DateToText(date));
  return texts;
}

using ::ostrel::testing::ErrorNumberOf;

TEST(PeriodLayoutTest, CalendarYearEndsOnMonthEnds) {
  const auto rows = LayOutYear(2008, CalendarMonthStarts(2008));
  // Asserted before the loop, because ends has twelve entries and is indexed by row.
  ASSERT_EQ(rows.size(), 12u);
  const char* ends[] = {"2008-01-31", "2008-02-29", "2008-03-31", "2008-04-30", "2008-05-31", "2008-06-30",
                        "2008-07-31", "2008-08-31", "2008-09-30", "2008-10-31", "2008-11-30", "2008-12-31"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].year, 2008);
    EXPECT_EQ(rows[i].period, static_cast<int32_t>(i + 1));
    EXPECT_EQ(rows[i].start, D(2008, static_cast<int>(i + 1), 1));
    EXPECT_EQ(platform::DateToText(rows[i].end), ends[i]);
  }
}

TEST(PeriodLayoutTest, LastPeriodEndsBeforeAnniversaryAndTimesAreDropped) {
  // The anniversary of 2008-02-29 is 2009-03-01, so the second and last period runs to 2009-02-28.
  const auto leap = LayOutYear(2008, {D(2008, 2, 29), D(2008, 8, 1)});
  ASSERT_EQ(leap.size(), 2u);
  EXPECT_EQ(platform::DateToText(leap[0].end), "2008-07-31");
  EXPECT_EQ(platform::DateToText(leap[1].end), "2009-02-28");

  const auto timed = LayOutYear(2009, {Date::FromYmdHms(2009, 1, 1, 13, 30, 0)});
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_FALSE(timed[0].start.HasTime());
  EXPECT_EQ(platform::DateToText(timed[0].end), "2009-12-31");
}

TEST(PeriodLayoutTest, RefusesStartsThatCannotFormAYear) {
  // Fourteen is one more than the thirteen periods a year may have. The starts rise day by day, so
  // only their number can be the reason for the refusal.
  std::vector<Date> fourteen;
  for (int i = 0; i < 14; ++i) fourteen.push_back(D(2009, 1, 1 + i));
  struct Case {
    const char* name;
    std::vector<Date> starts;
  };
  // The last start has to lie before the anniversary. With starts 2009-01-01 and 2010-01-01 the
  // last period would end on 2009-12-31, a day before it begins.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"fourteen periods", fourteen},
      {"equal neighbours", {D(2009, 1, 1), D(2009, 2, 1), D(2009, 2, 1)}},
      {"falling", {D(2009, 1, 1), D(2009, 3, 1), D(2009, 2, 1)}},
      {"last on the anniversary", {D(2009, 1, 1), D(2010, 1, 1)}},
      {"leap anniversary", {D(2008, 2, 29), D(2009, 3, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorNumberOf([&] { LayOutYear(2009, c.starts); }), platform::kErrInvalidCall);
  }
  // The latest start still allowed: the anniversary is 2009-03-01, so the last period is the
  // single day 2009-02-28.
  EXPECT_NO_THROW(LayOutYear(2008, {D(2008, 2, 29), D(2009, 2, 28)}));
}

// A leap day moved into a year without one stays out of the year it came
// from: 1 March forward (the anniversary of a start on 29 February), 28
// February back.
TEST(PeriodLayoutTest, ShiftByYearsMovesLeapDayOutOfTheYearItLeaves) {
  EXPECT_EQ(Texts(ShiftByYears({D(2008, 2, 29), D(2008, 3, 29)}, 1)),
            (std::vector<std::string>{"2009-03-01", "2009-03-29"}));
  EXPECT_EQ(Texts(ShiftByYears({D(2012, 2, 29), D(2012, 3, 29)}, -1)),
            (std::vector<std::string>{"2011-02-28", "2011-03-29"}));
  // Four years lead from one leap year to another, so the leap day is kept in both directions.
  EXPECT_EQ(Texts(ShiftByYears({D(2008, 2, 29)}, -4)), (std::vector<std::string>{"2004-02-29"}));
  EXPECT_EQ(Texts(ShiftByYears({D(2008, 2, 29)}, 4)), (std::vector<std::string>{"2012-02-29"}));
}

TEST(PeriodLayoutTest, ParsesPeriodDateList) {
  // Eight digits make one date, with nothing between them. The parser does not mind that
  // 2008-02-29 follows 2009-02-15; falling starts are refused later, by LayOutYear.
  EXPECT_EQ(Texts(ParsePeriodDateList("200901012009021520080229")),
            (std::vector<std::string>{"2009-01-01", "2009-02-15", "2008-02-29"}));
}

TEST(PeriodLayoutTest, RefusesMalformedPeriodDateList) {
  // The rows break the length, the digits (a letter O, a sign, a blank), the calendar or the
  // lowest year, and one has a bad date behind a good one. The empty text is refused too, so
  // ModifyPeriodDate, for which an empty list means calendar months, must not pass it on to this
  // parser.
  const char* lists[] = {"",         "2009010",  "200901012", "2009O101",         "20090230",        "20091301",
                         "20090100", "00990101", "+2009011",  "2009010120090132", "2009 10120090201"};
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    EXPECT_EQ(ErrorNumberOf([&] { ParsePeriodDateList(list); }), platform::kErrInvalidCall);
  }
}

// The years the dialog loads are the years it saves: 100 to 9999.
TEST(PeriodLayoutTest, FiscalYearIsAWholeYearADateCanHold) {
  for (double year : {100.0, 2009.0, 9999.0}) EXPECT_EQ(FiscalYear(year), static_cast<int32_t>(year));
  const double refused[] = {
      2009.5, 0, -2009, 99, 10000, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double year : refused) {
    SCOPED_TRACE(year);
    EXPECT_EQ(ErrorNumberOf([&] { FiscalYear(year); }), platform::kErrInvalidCall);
  }
}

// Year 9999 is laid out while its last day is a date that can be written:
// from 1 January it ends on 9999-12-31; any later first start would end in
// the year 10000, which no date text holds.
TEST(PeriodLayoutTest, TheLastYearEndsOnTheLastDay) {
  const std::vector<PeriodRow> rows = LayOutYear(9999, CalendarMonthStarts(9999));
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(platform::DateToText(rows.back().end), "9999-12-31");

  std::vector<platform::Date> late = CalendarMonthStarts(9999);
  late.front() = platform::Date::FromYmd(9999, 1, 2);
  try {
    LayOutYear(9999, late);
    ADD_FAILURE() << "9999 was laid out to end in 10000";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::kErrInvalidCall);
    ASSERT_TRUE(e.Composition().has_value());
    EXPECT_EQ(e.Composition()->values, (std::vector<std::string>{"9999", "9999-12-31"}));
  }
  EXPECT_EQ(ErrorNumberOf([&] { LayOutYear(9998, ShiftByYears(late, -1)); }), 0) << "9998 still ends in 9999";
}

}  // namespace
}  // namespace ostrel::host
