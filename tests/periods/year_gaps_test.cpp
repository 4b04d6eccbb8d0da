// Gaps between fiscal years: the days between one stored year's latest end
// and the next stored year's earliest start.
#include "periods/year_gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::periods {
namespace {

using platform::Date;

// One period spanning the given days.
StoredPeriod Span(int32_t year, int32_t period, Date start, Date end) {
  // Both dates are always filled in here; a period without dates has to be built directly with
  // std::nullopt, as one case below does.
  return {year, period, start, end};
}

// A gap runs from the day after one year's latest end to the day before the next dated year's
// earliest start, both included. An end on 2009-12-30 and a start on 2010-01-01 leave 2009-12-31
// as first and last day, so days is 1. Neighbours are the stored years that have dates: with 2010
// and 2012 stored, the whole of 2011 is one gap of 365 days.
TEST(YearGapsTest, EachGapBetweenNeighbouringYears) {
  struct Case {
    const char* name;
    std::vector<StoredPeriod> periods;
    std::vector<YearGap> gaps;
  };
  const Date jan09 = Date::FromYmd(2009, 1, 1);
  // Serves both as a year end and, where 2009 ends a day early, as the single missing day.
  const Date dec09 = Date::FromYmd(2009, 12, 31);
  const std::vector<Case> cases = {
      {"contiguous years",
       {Span(2009, 1, jan09, dec09), Span(2010, 1, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 12, 31))},
       {}},
      {"one day left out",
       {Span(2009, 1, jan09, Date::FromYmd(2009, 12, 30)),
        Span(2010, 1, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 12, 31))},
       {{2009, 2010, dec09, dec09, 1}}},
      {"a missing year between two stored ones, rows out of order",
       {Span(2012, 1, Date::FromYmd(2012, 1, 1), Date::FromYmd(2012, 12, 31)),
        Span(2010, 2, Date::FromYmd(2010, 7, 1), Date::FromYmd(2010, 12, 31)),
        Span(2010, 1, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 6, 30))},
       {{2010, 2012, Date::FromYmd(2011, 1, 1), Date::FromYmd(2011, 12, 31), 365}}},
      {"overlapping years give no gap",
       {Span(2009, 1, jan09, Date::FromYmd(2010, 1, 14)),
        Span(2010, 1, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 12, 31))},
       {}},
      {"a year without dates is passed over",
       {Span(2009, 1, jan09, dec09), StoredPeriod{2010, 1, std::nullopt, std::nullopt},
        Span(2011, 1, Date::FromYmd(2011, 1, 1), Date::FromYmd(2011, 12, 31))},
       {{2009, 2011, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 12, 31), 365}}},
      {"a time of day is not looked at",
       {Span(2009, 1, jan09, Date::FromYmdHms(2009, 12, 31, 18, 0, 0)),
        Span(2010, 1, Date::FromYmdHms(2010, 1, 1, 9, 0, 0), Date::FromYmd(2010, 12, 31))},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows go in as listed, some out of year and period order, so the result must not depend
    // on the caller sorting them.
    const std::vector<YearGap> gaps = FindYearGaps(c.periods);
    // Must stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(gaps.size(), c.gaps.size());
    for (std::size_t i = 0; i < gaps.size(); ++i) {
      EXPECT_EQ(gaps[i].yearBefore, c.gaps[i].yearBefore);
      EXPECT_EQ(gaps[i].yearAfter, c.gaps[i].yearAfter);
      // Compared as texts so that a failure prints readable dates.
      EXPECT_EQ(platform::DateToText(gaps[i].first), platform::DateToText(c.gaps[i].first));
      EXPECT_EQ(platform::DateToText(gaps[i].last), platform::DateToText(c.gaps[i].last));
      EXPECT_EQ(gaps[i].days, c.gaps[i].days);
    }
  }
}

}  // namespace
}  // namespace ostrel::periods
