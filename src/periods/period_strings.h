// The strings the ledger keeps of a year's start dates: the PeriodDateList
// (YYYYMMDD per period, what the period updater is handed) and the
// MonthDayList (month number counted from the first period's year, and day).
#pragma once

#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::periods {

// The MonthDayList of start dates: per period two digits of the month counted
// from January of the first start's year (13 is January of the next year) and
// two digits of the day, "0101020103010401" for 1 January to 1 April.
std::string MonthDayList(const std::vector<platform::Date>& starts);

// The PeriodDateList of start dates: per period the year's digits, not
// padded, and two digits each of the month and the day.
std::string PeriodDateList(const std::vector<platform::Date>& starts);

// A value's text with a "0" in front when it is exactly one character long
// (characters, not bytes); any other text unchanged.
std::string PadTwo(const platform::Variant& value);

}  // namespace ostrel::periods
