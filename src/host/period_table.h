// Reads and writes of the period table t_PeriodDate and its work table
// PeriodDate for the period updater. Values travel as bound parameters; dates
// as platform::Date values, which the engines store in their date form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "host/period_layout.h"

namespace ostrel::host {

inline constexpr const char* kPeriodTable = "t_PeriodDate";
inline constexpr const char* kWorkTable = "PeriodDate";

// The distinct years of t_PeriodDate, ascending.
std::vector<int32_t> StoredYears(contracts::Connection& connection);

// One year's rows of t_PeriodDate by period number; empty when it has none.
std::vector<PeriodRow> ReadYear(contracts::Connection& connection, int32_t year);

// A year's boundary period: its number and its date, which is empty when the
// stored value is Null or no date.
struct BoundaryDate {
  int32_t period = 0;
  std::optional<platform::Date> date;
};

// The start of a year's first period and the end of its last, by period
// number; empty when the year has no periods.
std::optional<BoundaryDate> FirstStart(contracts::Connection& connection, int32_t year);
std::optional<BoundaryDate> LastEnd(contracts::Connection& connection, int32_t year);
// The start of a year's last period.
std::optional<BoundaryDate> LastStart(contracts::Connection& connection, int32_t year);

void DeleteYear(contracts::Connection& connection, int32_t year);

// `table` is one of the two constants above, never a caller's text.
void InsertRows(contracts::Connection& connection, const char* table, const std::vector<PeriodRow>& rows);

// Copies every row of t_PeriodDate except those of `year` into the work table.
void CopyOtherYearsToWorkTable(contracts::Connection& connection, int32_t year);

}  // namespace ostrel::host
