#include "account_set_states.h"

#include <string>

#include "platform/date.h"

namespace ostrel::testing {

std::vector<periods::StoredPeriod> CalendarYearPeriods(int32_t year) {
  std::vector<periods::StoredPeriod> rows;
  for (int month = 1; month <= 12; ++month) {
    // Day 0 of the next month is the last day of this one: 2009, 3, 0 gives 2009-02-28.
    rows.push_back({year, month, platform::Date::FromYmd(year, month, 1), platform::Date::FromYmd(year, month + 1, 0)});
  }
  return rows;
}

periods::AccountSetState ConsistentState(const std::vector<int32_t>& years) {
  periods::AccountSetState state;
  for (const int32_t year : years) {
    for (const auto& row : CalendarYearPeriods(year)) state.periods.push_back(row);
  }
  state.ledger.closed = "0";
  state.ledger.startYear = std::to_string(years.front());
  state.ledger.startPeriod = "1";
  state.ledger.periodCount = "12";
  state.ledger.periodDates = "010102010301040105010601070108010901100111011201";
  state.balance = {true, "fyear*12+fperiod", true};
  return state;
}

}  // namespace ostrel::testing
