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

bool SettingsChanged(bool datesDiffer, const StartYearBoxes& boxes) {
  return datesDiffer || boxes.year != boxes.savedYear || boxes.period != boxes.savedPeriod;
}

int32_t StartYearOfEntry(const std::string& entry) {
  // A number no year can be (a stored "12345678901234567890") names no start
  // year either: failing on it kept the dialog from ever opening, so that the
  // entry could not be corrected where it is set.
  const double number = platform::LeadingNumber(entry);
  if (!(std::fabs(number) < 2147483647.5)) return 0;
  return platform::RoundToInt32(number);
}

int32_t FirstYearToLayOut(int32_t startYear, int32_t currentYear) {
  return startYear != 0 ? startYear : currentYear;
}

int32_t YearToList(int32_t showYear, int32_t startYear, int32_t currentYear) {
  return showYear != 0 ? showYear : FirstYearToLayOut(startYear, currentYear);
}

std::vector<int32_t> GuardedYears(const std::string& startYearText, const std::string& shownYearTag) {
  std::vector<int32_t> years{platform::RoundToInt32(platform::LeadingNumber(startYearText))};
  const int32_t shown = platform::RoundToInt32(platform::LeadingNumber(shownYearTag));
  if (shown != years.front()) years.push_back(shown);
  return years;
}

std::string StartYearToShow(const std::string& entry, int32_t currentYear) {
  return entry.empty() ? std::to_string(currentYear) : entry;
}

std::string StartPeriodToShow(const std::string& entry) {
  return entry.empty() ? std::string("1") : entry;
}

}  // namespace ostrel::periods
