// The rules a year's start dates and the ledger's start year must keep before
// a save may write them. Each answers what is wrong, for the dialog to word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

// What is wrong with a year's start dates.
struct StartDateProblem {
  enum class Kind {
    NotLater,   // a period starts no later than the one before it
    PastAYear,  // the last period starts on or after the first start's anniversary
  };
  Kind kind;
  int32_t period;  // NotLater: the period (1 the first) that starts too early; 0 otherwise
};

// The start dates, one per period, must rise from period to period and stay
// short of the first start's anniversary (built with day overflow: the
// anniversary of 29 February is 1 March).
std::optional<StartDateProblem> CheckStartDates(const std::vector<platform::Date>& starts);

// Why the ledger's entries could not describe a start year of `count`
// periods with the start period `startPeriodText`.
enum class StartYearProblem {
  NoPeriods,            // the start year has no periods
  NotTwelveOrThirteen,  // the check column's multiplier is 12 or 13
  StartPeriodOutside,   // the start period is no whole number from 1 to count
};
std::optional<StartYearProblem> CheckStartYear(int32_t count, const std::string& startPeriodText);

// A start year chosen in the dialog may not lie after the last stored year
// (`lastStored` absent when none is stored); the first fill, year 0, is never
// refused.
bool StartYearPastLastStored(int32_t year, std::optional<double> lastStored);

}  // namespace ostrel::periods
