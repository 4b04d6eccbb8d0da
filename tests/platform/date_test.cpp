#include "platform/date.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/error.h"

namespace ostrel::platform {
namespace {

using Ymd = std::tuple<int, int, int>;
using YmdHms = std::tuple<int, int, int, int, int, int>;

// Returning a tuple lets one EXPECT_EQ cover year, month and day, with the expected side written
// as a braced list in a table row.
Ymd PartsOf(const Date& d) {
  return {d.Year(), d.Month(), d.Day()};
}
// Used where the time matters; PartsOf would let a wrong hour, minute or second pass unnoticed.
YmdHms FullPartsOf(const Date& d) {
  return {d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(), d.Second()};
}

TEST(DateSerial, CountsDaysFromTheZeroDate) {
  struct Row {
    int y, m, d;
    double serial;
  };
  // Serial 0 is 30 December 1899, so 1 January 1900 is 2 and the day before the zero date is -1.
  // The last row reaches the year 100 to cover large negative serials.
  const std::vector<Row> rows = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},   {1900, 1, 1, 2},      {1899, 12, 29, -1},
      {2009, 1, 1, 39814}, {2000, 3, 1, 36586}, {100, 1, 1, -657434},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.y) + "-" + std::to_string(row.m) + "-" + std::to_string(row.d));
    Date date = Date::FromYmd(row.y, row.m, row.d);
    // Exact comparison of doubles is fine here: whole numbers of this size have no rounding error.
    EXPECT_EQ(date.Serial(), row.serial);
    EXPECT_EQ(PartsOf(Date::FromSerial(row.serial)), Ymd(row.y, row.m, row.d));
  }
  // A default-constructed date is the zero date itself, so an unset date and 30 December 1899
  // cannot be told apart.
  EXPECT_TRUE(Date().IsZero());
  EXPECT_EQ(Date(), Date::FromYmd(1899, 12, 30));
}

TEST(DateFromYmd, RollsOverflowIntoTheNextMonthOrYear) {
  struct Row {
    int y, m, d;
    Ymd expected;
  };
  // Months roll first, then days. Month 14 of 2008 is February 2009; month 0 of 2009 is December
  // 2008, so month -1 is November. Day 0 is the last day of the month before, and day 30 of a
  // 28-day February is 2 March. In the last row month 25 of 2009 is January 2011, which has a
  // 31st, so the day stays.
  const std::vector<Row> rows = {
      {2008, 14, 1, {2009, 2, 1}},    {2009, 13, 1, {2010, 1, 1}},   {2009, 0, 1, {2008, 12, 1}},
      {2009, -1, 15, {2008, 11, 15}}, {2009, 2, 30, {2009, 3, 2}},   {2008, 2, 30, {2008, 3, 1}},
      {2009, 3, 0, {2009, 2, 28}},    {2008, 3, 0, {2008, 2, 29}},   {2009, 1, 0, {2008, 12, 31}},
      {2009, 1, -1, {2008, 12, 30}},  {2009, 12, 32, {2010, 1, 1}},  {2009, 1, 365, {2009, 12, 31}},
      {2009, 24, 1, {2010, 12, 1}},   {2009, 25, 31, {2011, 1, 31}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.y) + "/" + std::to_string(row.m) + "/" + std::to_string(row.d));
    Date date = Date::FromYmd(row.y, row.m, row.d);
    EXPECT_EQ(PartsOf(date), row.expected);
    EXPECT_FALSE(date.HasTime());
  }
}

TEST(DateFromYmd, AgreesWithTheCalendarOverThreeDecades) {
  // Every day from 2000 to 2030 read back through its parts and its text.
  Date day = Date::FromYmd(2000, 1, 1);
  // The end is exclusive: the last day checked is 31 December 2030.
  const Date end = Date::FromYmd(2031, 1, 1);
  int64_t count = 0;
  while (day < end) {
    // ASSERT stops at the first bad day; EXPECT could repeat the same failure for thousands of
    // days.
    ASSERT_EQ(Date::FromYmd(day.Year(), day.Month(), day.Day()), day) << DateToText(day);
    ASSERT_EQ(TextToDate(DateToText(day)), day) << DateToText(day);
    day = day.AddDays(1);
    ++count;
  }
  // Ties the one-day steps to DaysBetween: a day skipped or repeated by AddDays would make the two
  // counts differ.
  EXPECT_EQ(count, DaysBetween(Date::FromYmd(2000, 1, 1), end));
  EXPECT_EQ(count, 31 * 365 + 8);  // leap years 2000, 2004, ..., 2028
}

TEST(DateArithmetic, AddMonthsKeepsTheDayOrTakesTheMonthsLastDay) {
  struct Row {
    Ymd from;
    int months;
    Ymd expected;
  };
  // Unlike FromYmd, AddMonths does not spill into the next month: 31 January plus 1 gives 28
  // February, not 3 March. The clamp applies to the target month alone, so 28 January plus 2 is 28
  // March. Minus 23 months from January 2009 is February 2007, which checks borrowing across more
  // than one year.
  const std::vector<Row> rows = {
      {{2009, 1, 31}, 1, {2009, 2, 28}},   {{2008, 1, 31}, 1, {2008, 2, 29}},   {{2009, 3, 31}, -1, {2009, 2, 28}},
      {{2009, 5, 31}, 1, {2009, 6, 30}},   {{2009, 1, 30}, 1, {2009, 2, 28}},   {{2009, 1, 28}, 1, {2009, 2, 28}},
      {{2009, 1, 28}, 2, {2009, 3, 28}},   {{2009, 12, 15}, 1, {2010, 1, 15}},  {{2009, 1, 15}, -1, {2008, 12, 15}},
      {{2009, 1, 31}, 13, {2010, 2, 28}},  {{2009, 1, 31}, -23, {2007, 2, 28}}, {{2009, 4, 1}, 0, {2009, 4, 1}},
      {{2009, 1, 15}, 11, {2009, 12, 15}}, {{2009, 1, 15}, 12, {2010, 1, 15}},
  };
  for (const Row& row : rows) {
    auto [y, m, d] = row.from;
    SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " + " +
                 std::to_string(row.months));
    EXPECT_EQ(PartsOf(Date::FromYmd(y, m, d).AddMonths(row.months)), row.expected);
  }
}

TEST(DateArithmetic, AddYearsFromTheLeapDayTakesTheLastDayOfFebruary) {
  const Date leapDay = Date::FromYmd(2008, 2, 29);
  EXPECT_EQ(PartsOf(leapDay.AddYears(1)), Ymd(2009, 2, 28));
  EXPECT_EQ(PartsOf(leapDay.AddYears(-1)), Ymd(2007, 2, 28));
  EXPECT_EQ(PartsOf(leapDay.AddYears(4)), Ymd(2012, 2, 29));
  // The end of a month is not sticky: 28 February 2009 goes back to the 28th, although 2008 has a
  // 29th.
  EXPECT_EQ(PartsOf(Date::FromYmd(2009, 2, 28).AddYears(-1)), Ymd(2008, 2, 28));
}

// The day a year of periods begun on a date has ended: 29 February's is
// 1 March, where AddYears keeps to February; the time of day is dropped.
TEST(DateArithmetic, AnniversaryRollsPastTheMonthsEnd) {
  struct Case {
    Date start;
    Ymd anniversary;
  };
  const Case cases[] = {
      {Date::FromYmd(2009, 1, 1), Ymd(2010, 1, 1)},     {Date::FromYmd(2008, 2, 29), Ymd(2009, 3, 1)},
      {Date::FromYmd(2008, 12, 26), Ymd(2009, 12, 26)}, {Date::FromYmd(2011, 2, 28), Ymd(2012, 2, 28)},
      {Date::FromYmd(2011, 3, 1), Ymd(2012, 3, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DateToText(c.start));
    EXPECT_EQ(PartsOf(Anniversary(c.start)), c.anniversary);
  }
  EXPECT_EQ(FullPartsOf(Anniversary(Date::FromYmdHms(2008, 2, 29, 12, 0, 0))), YmdHms(2009, 3, 1, 0, 0, 0));
}

TEST(DateArithmetic, KeepsTheTimeOfDay) {
  const Date noon = Date::FromYmdHms(2009, 1, 31, 12, 0, 0);
  // The day is clamped from 31 to 28 while the half-day fraction passes through unchanged.
  EXPECT_EQ(FullPartsOf(noon.AddMonths(1)), YmdHms(2009, 2, 28, 12, 0, 0));
  EXPECT_EQ(FullPartsOf(noon.AddDays(-31)), YmdHms(2008, 12, 31, 12, 0, 0));
  EXPECT_EQ(FullPartsOf(Date::FromYmdHms(2008, 2, 29, 23, 59, 59).AddYears(1)), YmdHms(2009, 2, 28, 23, 59, 59));
}

TEST(DateArithmetic, DaysBetweenCountsCalendarDays) {
  struct Row {
    Date from, to;
    int64_t days;
  };
  // The sign follows the order of the arguments, so an earlier second date gives a negative count.
  // The last row crosses the zero date, from serial -2 to serial 2, which makes 4.
  const std::vector<Row> rows = {
      {Date::FromYmd(2009, 1, 1), Date::FromYmd(2010, 1, 1), 365},
      {Date::FromYmd(2008, 1, 1), Date::FromYmd(2009, 1, 1), 366},
      {Date::FromYmd(2009, 3, 15), Date::FromYmd(2009, 3, 14), -1},
      {Date::FromYmd(2009, 3, 15), Date::FromYmd(2009, 3, 15), 0},
      // the time of day plays no part: two hours apart across midnight is one day
      {Date::FromYmdHms(2009, 1, 1, 23, 0, 0), Date::FromYmdHms(2009, 1, 2, 1, 0, 0), 1},
      {Date::FromYmdHms(2009, 1, 1, 1, 0, 0), Date::FromYmdHms(2009, 1, 1, 23, 0, 0), 0},
      {Date::FromYmd(1899, 12, 28), Date::FromYmd(1900, 1, 1), 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(DateToText(row.from) + " .. " + DateToText(row.to));
    EXPECT_EQ(DaysBetween(row.from, row.to), row.days);
  }
}

TEST(DateTime, FractionIsReadToTheWholeSecond) {
  const Date noon = Date::FromYmdHms(2009, 3, 15, 12, 0, 0);
  // 1 January 2009 is 39814 and 15 March lies 73 days later, giving 39887; noon adds exactly one
  // half.
  EXPECT_EQ(noon.Serial(), 39887.5);
  EXPECT_EQ(noon.DayNumber(), 39887);
  EXPECT_EQ(noon.TimeFraction(), 0.5);

  // Fractions that are not exact in binary still read back as their second.
  for (int second = 0; second < 86400; second += 7) {
    // The whole time is passed as seconds, so FromYmdHms has to carry values above 59 into minutes
    // and hours: the last step, 86394, must read as 23:59:54.
    Date date = Date::FromYmdHms(2009, 3, 15, 0, 0, second);
    ASSERT_EQ(date.Hour() * 3600 + date.Minute() * 60 + date.Second(), second);
    ASSERT_EQ(date.DayNumber(), 39887);
  }

  // A fraction a hair below midnight is the next day's midnight, not 23:59:60.
  Date almost = Date::FromSerial(39887.0 + 86399.6 / 86400.0);
  // 86399.6 seconds round to 86400, a full day, so the carry must reach the date as well as the
  // clock.
  EXPECT_EQ(FullPartsOf(almost), YmdHms(2009, 3, 16, 0, 0, 0));
  EXPECT_FALSE(almost.HasTime());
}

TEST(DateTime, NegativeSerialsTakeTheDayBelow) {
  // -1.25 is a quarter of a day before 29 December 1899 began: 28 December, 18:00.
  Date date = Date::FromSerial(-1.25);
  // The day number is the floor, not the truncated value: -1.25 gives day -2, leaving a fraction
  // of 0.75, and 0.75 of 24 hours is 18:00. Truncation would give day -1 and a negative time.
  EXPECT_EQ(date.DayNumber(), -2);
  EXPECT_EQ(date.TimeFraction(), 0.75);
  EXPECT_EQ(FullPartsOf(date), YmdHms(1899, 12, 28, 18, 0, 0));
  EXPECT_EQ(DateToText(date), "1899-12-28 18:00:00");
  EXPECT_EQ(Date::FromYmdHms(1899, 12, 28, 18, 0, 0), date);
}

TEST(DateText, FormatsShortAndDatabaseForms) {
  struct Row {
    Date date;
    std::string text;
    std::string dbText;
  };
  // The short form drops a midnight time and leaves the hour unpadded; the database form keeps the
  // time and pads the hour to two digits. Both pad the year to four digits.
  const std::vector<Row> rows = {
      {Date::FromYmd(2009, 3, 15), "2009-03-15", "2009-03-15 00:00:00"},
      {Date::FromYmdHms(2009, 3, 15, 9, 5, 7), "2009-03-15 9:05:07", "2009-03-15 09:05:07"},
      {Date::FromYmdHms(2009, 12, 31, 23, 59, 59), "2009-12-31 23:59:59", "2009-12-31 23:59:59"},
      {Date::FromYmdHms(2009, 1, 1, 0, 0, 1), "2009-01-01 0:00:01", "2009-01-01 00:00:01"},
      {Date(), "1899-12-30", "1899-12-30 00:00:00"},
      {Date::FromYmd(100, 1, 1), "0100-01-01", "0100-01-01 00:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(DateToText(row.date), row.text);
    EXPECT_EQ(DateToDbText(row.date), row.dbText);
    // Both forms must parse back to the same date, so a change to either format has to keep the
    // parser in step.
    EXPECT_EQ(TextToDate(row.text), row.date);
    EXPECT_EQ(TextToDate(row.dbText), row.date);
  }
}

TEST(DateText, AcceptsTheRegionalForms) {
  struct Row {
    std::string text;
    YmdHms expected;
  };
  // Full-width and ASCII digits may be mixed in one text. The literal in the last row is split
  // because a hex escape takes in as many hex digits as follow it, and would otherwise swallow the
  // year.
  const std::vector<Row> rows = {
      {"2009-03-15", {2009, 3, 15, 0, 0, 0}},
      {"2009-3-5", {2009, 3, 5, 0, 0, 0}},
      {"2009/3/5", {2009, 3, 5, 0, 0, 0}},
      {"2009/03/15", {2009, 3, 15, 0, 0, 0}},
      {"2009.03.05", {2009, 3, 5, 0, 0, 0}},
      {"  2009-03-15  ", {2009, 3, 15, 0, 0, 0}},
      {"2009-03-15 12:00", {2009, 3, 15, 12, 0, 0}},
      {"2009-03-15    9:05:07", {2009, 3, 15, 9, 5, 7}},
      {"2009-3-15 23:59:59 ", {2009, 3, 15, 23, 59, 59}},
      {"2009-03-15 0:00", {2009, 3, 15, 0, 0, 0}},
      {"2008-02-29", {2008, 2, 29, 0, 0, 0}},
      {"2000-02-29", {2000, 2, 29, 0, 0, 0}},
      {"0100-01-01", {100, 1, 1, 0, 0, 0}},
      {"9999-12-31", {9999, 12, 31, 0, 0, 0}},
      // What people type besides: the written form, eight digits, and an IME
      // left in full-width mode (digits, separators, the ideographic blank).
      {"2026年5月3日", {2026, 5, 3, 0, 0, 0}},
      {"2026年05月03日 8:30", {2026, 5, 3, 8, 30, 0}},
      {"20260503", {2026, 5, 3, 0, 0, 0}},
      {"20260503 23:59:59", {2026, 5, 3, 23, 59, 59}},
      {"２０２６－５－３", {2026, 5, 3, 0, 0, 0}},
      {"２０２６／０５／０３", {2026, 5, 3, 0, 0, 0}},
      {"２０２６．５．３", {2026, 5, 3, 0, 0, 0}},
      {"２０２６年５月３日", {2026, 5, 3, 0, 0, 0}},
      {"２０２６０５０３", {2026, 5, 3, 0, 0, 0}},
      {"２００９-03-15", {2009, 3, 15, 0, 0, 0}},
      {"2009-03-15　１２：００", {2009, 3, 15, 12, 0, 0}},
      {"\xe3\x80\x80"
       "2009-03-15\xe3\x80\x80",
       {2009, 3, 15, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    Date date = TextToDate(row.text);
    EXPECT_EQ(FullPartsOf(date), row.expected);
    // Comparing an optional with a plain date is true only if it holds an equal value, so this
    // also checks that parsing succeeded.
    EXPECT_EQ(TryTextToDate(row.text), date);
  }
}

TEST(DateText, RefusesWhatIsNotADate) {
  // These sit just outside the accepted forms. Year 99 fails while 100 is accepted; 1900 is no
  // leap year; two different separators cannot be mixed. Blanks around the date are accepted, but
  // a tab or newline is not. Minutes need two digits, and a time without a date is refused.
  const std::vector<std::string> texts = {
      "",
      "   ",
      "abc",
      "2023-02-29",
      "2023-02-30",
      "1900-02-29",
      "2023-13-01",
      "2023-00-10",
      "2023-01-00",
      "2023-04-31",
      "0000-01-01",
      "0099-12-31",
      "09-03-15",
      "20090-03-15",
      "2009-003-15",
      "2009-03-150",
      "2009－03/15",
      "2026年5月3",
      "2026年5月",
      "2026年5-3日",
      "26年5月3日",
      "2026年13月1日",
      "2026年2月30日",
      "2026 年5月3日",
      "2026050",
      "202605030",
      "20261301",
      "20260230",
      "00990101",
      "2026０５０３x",
      "２０２６－５－３日",
      "12:00",
      "12:00:00",
      "2009-03-15 24:00",
      "2009-03-15 12:60",
      "2009-03-15 12:00:60",
      "2009-03-15 12",
      "2009-03/15",
      "2009-03-15x",
      "2009-03-15T12:00",
      "\t2009-03-15",
      "2009-03-15\n",
      "2009-03-15 12:0",
      "2009-03-1512:00",
      "-2009-03-15",
      "2009-03",
      "2009",
      "2009-03-15 12:00:00:00",
      "2009-03-15 -1:00",
      "\xe3\x80\x80",
      "2009-03-15\xe3\x80\x80x",
      "\xef\xbc",  // a cut full-width character
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    EXPECT_FALSE(TryTextToDate(text).has_value());
    // A try block instead of EXPECT_THROW, because the error's number and description are
    // inspected too.
    try {
      TextToDate(text);
      // Records a failure without leaving the test, so the remaining texts are still checked.
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), kErrTypeMismatch);
      EXPECT_NE(error.Description().find("\"" + text + "\""), std::string::npos) << error.Description();
    }
  }
}

TEST(DateText, DescriptionQuotesTheText) {
  try {
    TextToDate("abc");
    // Reached only if no error was thrown; FAIL then returns from the test.
    FAIL() << "accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.Description(), "类型不匹配：\"abc\" 不是日期");
  }
}

TEST(DateToday, IsAPlausibleDateWithoutTime) {
  Date today = Date::Today();
  EXPECT_FALSE(today.HasTime());
  // The value changes from day to day, so only a wide range can be checked.
  EXPECT_GE(today.Year(), 2020);
  EXPECT_LE(today.Year(), 2200);
}

}  // namespace
}  // namespace ostrel::platform
