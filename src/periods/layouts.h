// Period layouts: the start dates a MonthDayList template gives a year, the
// calendar-month year, and which start dates a person may change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

// The two calendar-month templates (MonthDayList strings): 12 periods on the
// firsts of the months, and 13 with the last on 31 December.
inline constexpr const char* kTemplate12 = "010102010301040105010601070108010901100111011201";
inline constexpr const char* kTemplate13 = "0101020103010401050106010701080109011001110112011231";

// What BuildPeriodDates gives: `dates` is absent when the template does not
// have `count` groups, and otherwise holds the dates made until the template
// was found wanting; `fits` is true when they rise and end within one fiscal
// year, which runs from the first period's month and day to the day before
// them a year later.
struct LayoutDates {
  bool fits = false;
  std::optional<std::vector<platform::Date>> dates;
};
LayoutDates BuildPeriodDates(int16_t iYear, int16_t iCount, const std::string& sTemplate);

// Twelve periods on the first of January to December of `year`, time of day
// included, make a calendar-month year. The firsts are built from their
// numbers, so that a year of three digits is compared as well.
bool FollowsCalendarMonths(const std::vector<platform::Date>& starts, int32_t year);

// The layout controls for a stored year of `count` periods: twelve calendar
// months check the box, any other twelve select opt12, every other count
// opt13.
enum class StoredLayout { Twelve, CalendarMonths, Thirteen };
StoredLayout LayoutOfStored(int32_t count, bool calendarMonths);

// Why a start date is locked: a closed ledger's start year, or calendar
// months (which lock every year's).
enum class LockReason { ClosedLedger, CalendarMonths };
LockReason WhyStartIsLocked(bool closed, bool startYear, bool byMonth);

// The start period a layout of `count` periods leaves: a start period past
// them is brought back to the last (it could not be stepped back otherwise).
bool StartPeriodPastLayout(double startPeriod, int32_t count);

// The years whose periods a date can hold: the platform's one range.
using platform::kFirstDateYear;
using platform::kLastDateYear;
using platform::YearHoldsDates;

// A closed ledger locks the start year's start dates, and calendar-month
// periods in every year; an open ledger locks none when a layout is written.
bool LayoutLocksStarts(bool closed, bool startYear, bool byMonth);

// The grid's state once the calendar-month box is set or cleared: an open
// ledger's grid is disabled under calendar months and enabled otherwise; a
// closed ledger's is left as it is (none).
std::optional<bool> GridEnabledUnder(bool closed, bool byMonth);

// The year a node's text names as a 16-bit number, none when the number is
// out of that range; a text that is no number fails.
std::optional<int16_t> NodeYear(const std::string& nodeText);

// Whether the person may choose the layout (12, 13, calendar months) of the
// year shown: only in the start year of an open ledger, and not while the
// calendar months hold it.
bool LayoutIsFree(bool closed, bool startYear, bool byMonth);

}  // namespace ostrel::periods
