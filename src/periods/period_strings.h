// The strings the ledger keeps of a year's start dates.
#pragma once

#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

// The MonthDayList of start dates: per period two digits of the month counted
// from January of the first start's year (13 is January of the next year) and
// two digits of the day, "0101020103010401" for 1 January to 1 April.
std::string MonthDayList(const std::vector<platform::Date>& starts);

}  // namespace ostrel::periods
