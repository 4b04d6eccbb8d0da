#include "periods/layouts.h"

#include <cstddef>

#include "platform/text.h"

namespace ostrel::periods {

namespace {

constexpr int kGroupWidth = 4;  // MMDD

int16_t GroupNumber(const std::string& digits) {
  return static_cast<int16_t>(platform::RoundToInt32(platform::LeadingNumber(digits)));
}

}  // namespace

LayoutDates BuildPeriodDates(int16_t iYear, int16_t iCount, const std::string& sTemplate) {
  LayoutDates result;
  // The sign is tested first, so a negative count is not converted to an unsigned size. A count of
  // 0 with an empty template passes and gives an empty list that does not fit.
  if (iCount < 0 || sTemplate.size() != static_cast<std::size_t>(kGroupWidth) * static_cast<std::size_t>(iCount)) {
    return result;
  }
  std::vector<platform::Date>& dates = result.dates.emplace();
  platform::Date yearEnd;
  for (int i = 1; i <= iCount; ++i) {
    const std::string group = sTemplate.substr(static_cast<std::size_t>(kGroupWidth * (i - 1)), kGroupWidth);
    const int16_t month = GroupNumber(group.substr(0, 2));
    const int16_t day = GroupNumber(group.substr(2, 2));
    if (month < 1) return result;
    if (i == 1) {
      if (month > 12) return result;
      // For 2010 and a first group of "0401" the last allowed start is 2011-03-31.
      yearEnd = platform::Date::FromYmd(iYear + 1, month, day).AddDays(-1);
    }
    dates.push_back(platform::Date::FromYmd(iYear, month, day));
    // The date that fails to rise stays in the list, as its last entry.
    if (i > 1 && !(dates[dates.size() - 2] < dates.back())) return result;
  }
  // A layout without periods is no fiscal year.
  result.fits = !dates.empty() && dates.back() <= yearEnd;
  return result;
}

bool FollowsCalendarMonths(const std::vector<platform::Date>& starts, int32_t year) {
  if (starts.size() != 12) return false;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i] != platform::Date::FromYmd(year, static_cast<int>(i) + 1, 1)) return false;
  }
  return true;
}

StoredLayout LayoutOfStored(int32_t count, bool calendarMonths) {
  if (count != 12) return StoredLayout::Thirteen;
  return calendarMonths ? StoredLayout::CalendarMonths : StoredLayout::Twelve;
}

LockReason WhyStartIsLocked(bool closed, bool startYear, bool byMonth) {
  // The closed start year is tested first and wins over calendar months when both apply.
  return (closed && startYear) || !byMonth ? LockReason::ClosedLedger : LockReason::CalendarMonths;
}

bool StartPeriodPastLayout(double startPeriod, int32_t count) {
  // The comparison is made in double, so 12.5 counts as past 12.
  return startPeriod > count;
}

bool LayoutLocksStarts(bool closed, bool startYear, bool byMonth) {
  return closed && (startYear || byMonth);
}

bool LayoutIsFree(bool closed, bool startYear, bool byMonth) {
  return startYear && !byMonth && !closed;
}

std::optional<bool> GridEnabledUnder(bool closed, bool byMonth) {
  if (closed) return std::nullopt;
  return !byMonth;
}

std::optional<int16_t> NodeYear(const std::string& nodeText) {
  const int32_t year = platform::ToInt32(nodeText);
  // The range is tested before narrowing, so "40000" gives none instead of wrapping.
  if (year < INT16_MIN || year > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(year);
}

}  // namespace ostrel::periods
