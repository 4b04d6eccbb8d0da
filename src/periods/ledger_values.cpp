#include "periods/ledger_values.h"

#include "periods/layouts.h"
#include "periods/period_strings.h"
#include "platform/text.h"

namespace ostrel::periods {

using platform::Variant;

StartYearPeriods DescribeStoredYear(const std::vector<platform::Date>& starts, int32_t year) {
  return {static_cast<int32_t>(starts.size()), MonthDayList(starts),
          static_cast<int16_t>(FollowsCalendarMonths(starts, year) ? 1 : 0)};
}

std::vector<LedgerEntry> LedgerValues(const StartYearBoxes& boxes, const StartYearPeriods& startYear) {
  const double yearDifference = platform::ToDouble(boxes.year) - platform::LeadingNumber(boxes.savedYear);
  return {
      {"GL", "YearDifference", Variant(yearDifference)},
      {"GL", "StartYear", Variant(boxes.year)},
      {"GL", "StartPeriod", Variant(boxes.period)},
      {"GL", "PeriodByMonth", Variant(startYear.byMonth)},
      {"GL", "PeriodCount", Variant(startYear.count)},
      {"PA", "PeriodCount", Variant(startYear.count)},
      {"PA", "StartYear", Variant(boxes.year)},
      {"PA", "StartPeriod", Variant(boxes.period)},
      {"PA", "PeriodByMonth", Variant(startYear.byMonth)},
      {"GL", "PeriodDates", Variant(startYear.monthDays)},
  };
}

}  // namespace ostrel::periods
