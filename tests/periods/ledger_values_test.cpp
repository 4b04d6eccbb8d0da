// What an open ledger's save writes to the profile, and how a stored year's
// starts describe the start year.
#include "periods/ledger_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "month_starts.h"
#include "periods/layouts.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::periods {
namespace {

using platform::Date;
using platform::Variant;

// The four texts are the start year now and as saved, then the start period now and as saved;
// YearDifference is 2010 - 2009 = 1. The start year and period are written as their texts, not as
// numbers. YearDifference and PeriodDates go to GL alone, the other four entries to GL and PA.
TEST(LedgerValuesTest, TheTenEntriesInTheOrderTheyAreWritten) {
  const std::vector<LedgerEntry> entries = LedgerValues({"2010", "2009", "3", "1"}, {13, kTemplate13, 0});
  const std::vector<LedgerEntry> expected = {
      {"GL", "YearDifference", Variant(1.0)},       {"GL", "StartYear", Variant("2010")},
      {"GL", "StartPeriod", Variant("3")},          {"GL", "PeriodByMonth", Variant(int16_t{0})},
      {"GL", "PeriodCount", Variant(int32_t{13})},  {"PA", "PeriodCount", Variant(int32_t{13})},
      {"PA", "StartYear", Variant("2010")},         {"PA", "StartPeriod", Variant("3")},
      {"PA", "PeriodByMonth", Variant(int16_t{0})}, {"GL", "PeriodDates", Variant(std::string(kTemplate13))},
  };
  // The loop indexes both lists by the same number, so unequal sizes have to stop the test here.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].category) + "/" + expected[i].key);
    // Category and key are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ
    // would compare addresses.
    EXPECT_STREQ(entries[i].category, expected[i].category);
    EXPECT_STREQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].value, expected[i].value);
  }
}

// The saved year is read leniently (an empty tag is 0), the year now strictly:
// a year that is no number fails before anything is written.
TEST(LedgerValuesTest, YearDifferenceReadsTheSavedYearLenientlyAndTheYearStrictly) {
  // YearDifference is the first entry, hence front(). An empty saved year gives 2009 - 0 = 2009,
  // and "2011x" is read by its leading digits, giving 2009 - 2011 = -2.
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
  // The year from April runs into 2010, so its list goes on to month 15 for March. It has twelve
  // periods too, yet its flag is 0, because the flag depends on the dates and not on the count. A
  // year with no starts is described by zeros and an empty list.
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

}  // namespace
}  // namespace ostrel::periods
