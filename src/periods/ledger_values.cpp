#include "periods/ledger_values.h"

#include <cmath>
#include <utility>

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
  const auto entry = [](LedgerKeyIndex index, Variant value) {
    return LedgerEntry{KeyOf(index).category, KeyOf(index).key, std::move(value)};
  };
  using enum LedgerKeyIndex;
  return {
      entry(GlYearDifference, Variant(yearDifference)),
      entry(GlStartYear, Variant(boxes.year)),
      entry(GlStartPeriod, Variant(boxes.period)),
      entry(GlPeriodByMonth, Variant(startYear.byMonth)),
      entry(GlPeriodCount, Variant(startYear.count)),
      entry(PaPeriodCount, Variant(startYear.count)),
      entry(PaStartYear, Variant(boxes.year)),
      entry(PaStartPeriod, Variant(boxes.period)),
      entry(PaPeriodByMonth, Variant(startYear.byMonth)),
      entry(GlPeriodDates, Variant(startYear.monthDays)),
  };
}

}  // namespace ostrel::periods
