// The calendar as an iCalendar file (RFC 5545), written with libical: one
// all-day event per period, DTSTART the period's first day and DTEND the day
// after its last (the end of an all-day event is exclusive). A period's UID
// is made of its year, its number and a digest of the account set's identity,
// so that importing the file again updates the same events instead of adding
// copies. Periods without a year, a number or both dates, ending before they
// start or with a date outside the years 100 to 9999 have no event.
#pragma once

#include <string>
#include <vector>

#include "app/calendar.h"
#include "app/launcher_texts.h"

namespace ostrel::app {

// Lines end in CR LF, long ones folded, as the format requires. The periods
// that get no event are added to `left`, when given, to be told.
std::string CalendarToIcs(const Calendar& calendar, const std::string& identity, const LauncherTexts& texts,
                          std::vector<CalendarPeriod>* left = nullptr);

// The UID of a period's event.
std::string PeriodUid(int32_t year, int32_t period, const std::string& identity);

}  // namespace ostrel::app
