/*
 * Copies an account set's stored periods into whole-day calendar rows, filtered by year on
 * request, then sorts them and adds the ledger's start entries unfiltered.
 */
#include "app/calendar.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace ostrel::app {

namespace {

constexpr int32_t kFirst = std::numeric_limits<int32_t>::min();

std::optional<platform::Date> WholeDay(const std::optional<platform::Date>& date) {
  if (!date) return std::nullopt;
  return platform::Date::FromSerial(static_cast<double>(date->DayNumber()));
}

}  // namespace

Calendar CalendarOf(const periods::AccountSetState& state, std::optional<int32_t> year) {
  Calendar calendar;
  for (const periods::StoredPeriod& row : state.periods) {
    // A row without a year differs from any given year, so the filter drops it too.
    if (year && row.year != year) continue;
    CalendarPeriod period{row.year, row.period, WholeDay(row.start), WholeDay(row.end), std::nullopt};
    // Both end days count: 1 to 31 January gives 30 + 1 = 31.
    if (period.start && period.end) period.days = period.end->DayNumber() - period.start->DayNumber() + 1;
    calendar.periods.push_back(period);
  }
  // Rows without a year or a number first, as the checker orders them.
  std::stable_sort(calendar.periods.begin(), calendar.periods.end(),
                   [](const CalendarPeriod& a, const CalendarPeriod& b) {
                     // Rows with the same year and number compare equal, and the stable sort keeps
                     // them in stored order.
                     return std::make_tuple(a.year.value_or(kFirst), a.period.value_or(kFirst)) <
                            std::make_tuple(b.year.value_or(kFirst), b.period.value_or(kFirst));
                   });
  calendar.startYear = state.ledger.startYear;
  calendar.startPeriod = state.ledger.startPeriod;
  calendar.closed = state.ledger.IsClosed();
  return calendar;
}

}  // namespace ostrel::app
