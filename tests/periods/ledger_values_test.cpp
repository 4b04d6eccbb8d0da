// What an open ledger's save writes to the profile, which years it guards,
// and a period's span.
#include "periods/ledger_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "month_starts.h"
#include "periods/layouts.h"
#include "periods/period_span.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::periods {
namespace {

using platform::Date;
using platform::Variant;

TEST(LedgerValuesTest, TheTenEntriesInTheOrderTheyAreWritten) {
  const std::vector<LedgerEntry> entries = LedgerValues({"2010", "2009", "3", "1"}, {13, kTemplate13, 0});
  const std::vector<LedgerEntry> expected = {
      {"GL", "YearDifference", Variant(1.0)},       {"GL", "StartYear", Variant("2010")},
      {"GL", "StartPeriod", Variant("3")},          {"GL", "PeriodByMonth", Variant(int16_t{0})},
      {"GL", "PeriodCount", Variant(int32_t{13})},  {"PA", "PeriodCount", Variant(int32_t{13})},
      {"PA", "StartYear", Variant("2010")},         {"PA", "StartPeriod", Variant("3")},
      {"PA", "PeriodByMonth", Variant(int16_t{0})}, {"GL", "PeriodDates", Variant(std::string(kTemplate13))},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].category) + "/" + expected[i].key);
    EXPECT_STREQ(entries[i].category, expected[i].category);
    EXPECT_STREQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].value, expected[i].value);
  }
}

// The saved year is read leniently (an empty tag is 0), the year now strictly:
// a year that is no number fails before anything is written.
TEST(LedgerValuesTest, YearDifferenceReadsTheSavedYearLenientlyAndTheYearStrictly) {
  EXPECT_EQ(LedgerValues({"2009", "", "1", "1"}, {12, kTemplate12, 1}).front().value, Variant(2009.0));
  EXPECT_EQ(LedgerValues({"2009", "2011x", "1", "1"}, {12, kTemplate12, 1}).front().value, Variant(-2.0));
  EXPECT_THROW(LedgerValues({"2009x", "2009", "1", "1"}, {12, kTemplate12, 1}), platform::Error);
}

TEST(LedgerValuesTest, AStoredYearIsDescribedByItsStarts) {
  const std::vector<Date> calendar = FirstsOfMonths(2009, 1, 12);
  const std::vector<Date> fromApril = FirstsOfMonths(2009, 4, 12);
  struct Case {
    const char* name;
    std::vector<Date> starts;
    int32_t count;
    std::string monthDays;
    int16_t byMonth;
  };
  const std::vector<Case> cases = {
      {"calendar months", calendar, 12, kTemplate12, 1},
      {"from April", fromApril, 12, "040105010601070108010901100111011201130114011501", 0},
      {"no periods", {}, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StartYearPeriods periods = DescribeStoredYear(c.starts, 2009);
    EXPECT_EQ(periods.count, c.count);
    EXPECT_EQ(periods.monthDays, c.monthDays);
    EXPECT_EQ(periods.byMonth, c.byMonth);
  }
}

TEST(LedgerValuesTest, ClosingAsksWhenTheDatesOrABoxChanged) {
  struct Case {
    const char* name;
    bool datesDiffer;
    StartYearBoxes boxes;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"nothing", false, {"2009", "2009", "1", "1"}, false},
      {"the dates", true, {"2009", "2009", "1", "1"}, true},
      {"the start year", false, {"2010", "2009", "1", "1"}, true},
      {"the start period", false, {"2009", "2009", "3", "1"}, true},
      {"the same year in another text", false, {"2009", "2009.0", "1", "1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsChanged(c.datesDiffer, c.boxes), c.changed);
  }
}

TEST(LedgerValuesTest, TheYearsAFirstFillLaysOutAndLists) {
  struct Case {
    const char* entry;
    int32_t showYear;
    int32_t startYear;  // as the entry reads
    int32_t laidOut;    // in an empty period table
    int32_t listed;
  };
  const std::vector<Case> cases = {
      {"2009", 0, 2009, 2009, 2009},
      {"2009", 2011, 2009, 2009, 2011},
      {"", 0, 0, 2026, 2026},
      {"", 2011, 0, 2026, 2011},
      {"2009.6", 0, 2010, 2010, 2010},
      {"abc", 0, 0, 2026, 2026},
      {"2009x", 0, 2009, 2009, 2009},
      // Beyond 32 bits: no year, as a text that is no number (an overflow
      // here kept the dialog from opening).
      {"12345678901234567890", 0, 0, 2026, 2026},
      {"-99999999999", 2011, 0, 2026, 2011},
      {"2147483647", 0, 2147483647, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entry '") + c.entry + "', asked " + std::to_string(c.showYear));
    const int32_t startYear = StartYearOfEntry(c.entry);
    EXPECT_EQ(startYear, c.startYear);
    EXPECT_EQ(FirstYearToLayOut(startYear, 2026), c.laidOut);
    EXPECT_EQ(YearToList(c.showYear, startYear, 2026), c.listed);
  }
}

// The boxes show the profile's entries as they read, else the current year
// and the first period.
TEST(LedgerValuesTest, TheBoxesShowTheEntriesElseTheCurrentYearAndPeriodOne) {
  struct Case {
    const char* yearEntry;
    const char* periodEntry;
    const char* year;
    const char* period;
  };
  const std::vector<Case> cases = {
      {"2009", "3", "2009", "3"}, {"", "", "2026", "1"},  {" 2009 ", "13", " 2009 ", "13"},
      {"abc", "0", "abc", "0"},   {"", "5", "2026", "5"}, {"2011", "", "2011", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entries '") + c.yearEntry + "', '" + c.periodEntry + "'");
    EXPECT_EQ(StartYearToShow(c.yearEntry, 2026), c.year);
    EXPECT_EQ(StartPeriodToShow(c.periodEntry), c.period);
  }
}

TEST(LedgerValuesTest, GuardedYearsAreTheStartYearAndTheYearShownOnce) {
  EXPECT_EQ(GuardedYears("2009", "2010a"), (std::vector<int32_t>{2009, 2010}));
  EXPECT_EQ(GuardedYears("2009", "2009a"), (std::vector<int32_t>{2009}));
  EXPECT_EQ(GuardedYears("2009", ""), (std::vector<int32_t>{2009, 0}));
}

TEST(PeriodSpanTest, APeriodEndsTheDayBeforeTheNextOrTheAnniversary) {
  const std::vector<std::string> starts{"2008-03-01", "2008-06-15", "no date", "2009-01-01"};
  struct Case {
    int32_t period;
    bool known;
    const char* start;
    const char* end;
    int64_t days;
  };
  const std::vector<Case> cases = {
      {1, true, "2008-03-01", "2008-06-14", 106},
      {2, false, "", "", 0},  // the next start is no date
      {3, false, "", "", 0},  // its own start is no date
      {4, true, "2009-01-01", "2009-02-28", 59},
      {0, false, "", "", 0},
      {5, false, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.period));
    const std::optional<PeriodSpan> span = SpanOf(starts, c.period);
    ASSERT_EQ(span.has_value(), c.known);
    if (!span) continue;
    EXPECT_EQ(platform::DateToText(span->start), c.start);
    EXPECT_EQ(platform::DateToText(span->end), c.end);
    EXPECT_EQ(span->days, c.days);
  }
}

}  // namespace
}  // namespace ostrel::periods
