// The calendar of an account set as `ostrel show` gives it: every stored
// period in year and period order with its days, and the ledger's start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "periods/account_set_state.h"
#include "platform/date.h"

namespace ostrel::app {

struct CalendarPeriod {
  std::optional<int32_t> year;
  std::optional<int32_t> period;
  std::optional<platform::Date> start;  // whole days: a stored time of day is dropped
  std::optional<platform::Date> end;
  std::optional<int64_t> days;  // end - start + 1, when both are dates
};

struct Calendar {
  std::vector<CalendarPeriod> periods;
  // The ledger's profile entries as stored (absent when the profile has none).
  std::optional<std::string> startYear;
  std::optional<std::string> startPeriod;
  bool closed = false;
};

// The periods of `year` only when it is given.
Calendar CalendarOf(const periods::AccountSetState& state, std::optional<int32_t> year);

}  // namespace ostrel::app
