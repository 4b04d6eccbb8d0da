// The date computations of the period updater, free of any database: how a
// fiscal year's start dates become rows of t_PeriodDate.
//
// A year's periods follow one another without a gap: each ends the day before
// the next one starts, and the last ends the day before the anniversary of the
// first start. End dates fall on midnight.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/date.h"

namespace ostrel::host {

inline constexpr int kMaxPeriodsPerYear = 13;

struct PeriodRow {
  int32_t year = 0;
  int32_t period = 0;  // 1-based
  platform::Date start;
  platform::Date end;
  friend bool operator==(const PeriodRow&, const PeriodRow&) = default;
};

// The fiscal year number a caller passes as a floating-point value. Fails with
// kErrInvalidCall unless it is a whole year from 100 to 9999, the years the
// dialog loads (platform::YearHoldsDates).
int32_t FiscalYear(double year);

// The first day of each calendar month of `year`.
std::vector<platform::Date> CalendarMonthStarts(int32_t year);

// The start dates moved by whole years; 29 February becomes 1 March when moved
// forward and 28 February when moved back into a year without it, so that a
// year moved from its neighbour never reaches into it.
std::vector<platform::Date> ShiftByYears(const std::vector<platform::Date>& starts, int years);

// The rows of one fiscal year from its start dates, which must rise strictly,
// number 1 to 13 and lie before the first start's anniversary, which may be
// 10000-01-01 at the latest (the last end a date can hold is 9999-12-31);
// otherwise fails with kErrInvalidCall. The times of day of the starts are dropped.
std::vector<PeriodRow> LayOutYear(int32_t year, const std::vector<platform::Date>& starts);

// The start dates of a PeriodDateList: groups of eight digits yyyyMMdd, one per
// period, with nothing between them. An empty list, a length that is not a
// multiple of eight, a character that is not a digit or a group that names no
// real day fails with kErrInvalidCall and a description quoting the group.
std::vector<platform::Date> ParsePeriodDateList(std::string_view list);

}  // namespace ostrel::host
