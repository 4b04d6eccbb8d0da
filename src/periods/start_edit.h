// A person's edit of one period's start date in the year shown: which edit
// the edit record keeps, the end of the period before, and the cascade of the
// later starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "periods/shown_year.h"
#include "platform/date.h"

namespace ostrel::periods {

// The edit of the start of `period` (1 the first) of `year` from `before`, the
// text when the edit began, to `typed`. Absent when the edit is refused and
// nothing may change: a period the year does not have, a text that is no
// date, or later starts past the last day a date can hold. A time typed with
// the date is dropped.
std::optional<StartEdit> EditStart(const ShownYear& year, int32_t period, const std::string& typed,
                                   const std::string& before);

// The start of the period `months` after an edited one that now starts on
// `newDate`. A start late in the month follows the month ends: the day after
// the month-shifted previous end, so a short month pushes it to the 1st. No
// start reaches `limit`, the first period's anniversary.
platform::Date CascadedStart(const platform::Date& newDate, int months, const platform::Date& limit);

// The starts of the `count` periods after one that now starts on `newDate`,
// in a year whose first period starts on `firstStart`.
std::vector<platform::Date> CascadePeriodDates(const platform::Date& newDate, int32_t count,
                                               const platform::Date& firstStart);

}  // namespace ostrel::periods
