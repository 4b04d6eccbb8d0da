// The strings the ledger keeps of a year's start dates: the PeriodDateList
// (YYYYMMDD per period, the dialog's fingerprint of the grid) and the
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

// The two strings of start dates as a grid shows them, one text per period.
// A text that is no date adds no group, and the groups after it move up; when
// the first period's text is no date, months are counted from the year 0.
std::string PeriodDateList(const std::vector<std::string>& startTexts);
std::string MonthDayListOfTexts(const std::vector<std::string>& startTexts);

// A value's text with a "0" in front when it is exactly one character long
// (characters, not bytes); any other text unchanged.
std::string PadTwo(const platform::Variant& value);

}  // namespace ostrel::periods
