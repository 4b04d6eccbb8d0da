#include "host/period_table.h"

#include "contracts/account_set_reader.h"
#include "platform/date.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace ostrel::host {

namespace {

// Goes through double so that the number is accepted in whatever numeric form the engine answers
// it. ReadYear uses it for the period number as well.
int32_t ToYear(const platform::Variant& value) {
  return platform::RoundToInt32(value.ToDouble());
}

}  // namespace

std::vector<int32_t> StoredYears(contracts::Connection& connection) {
  std::vector<int32_t> years;
  auto rs = connection.Query("SELECT DISTINCT FYear FROM t_PeriodDate ORDER BY FYear");
  // A row of no year (Null or a word, where the schema allows it) is no
  // neighbour of any year: passed over rather than failing the save.
  for (; !rs->Eof(); rs->MoveNext()) {
    if (const std::optional<int32_t> year = contracts::StoredWholeNumber(rs->Field(0))) years.push_back(*year);
  }
  return years;
}

std::vector<PeriodRow> ReadYear(contracts::Connection& connection, int32_t year) {
  std::vector<PeriodRow> rows;
  auto rs = connection.Query(
      "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year});
  for (; !rs->Eof(); rs->MoveNext()) {
    rows.push_back(PeriodRow{ToYear(rs->Field(0)), ToYear(rs->Field(1)), platform::DateOfValue(rs->Field(2)),
                             platform::DateOfValue(rs->Field(3))});
  }
  return rows;
}

std::optional<BoundaryDate> FirstStart(contracts::Connection& connection, int32_t year) {
  auto rs =
      connection.Query("SELECT FPeriod, FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year}, 1);
  if (rs->Eof()) return std::nullopt;
  return BoundaryDate{ToYear(rs->Field(0)), platform::TryDateOfValue(rs->Field(1))};
}

std::optional<BoundaryDate> LastEnd(contracts::Connection& connection, int32_t year) {
  auto rs =
      connection.Query("SELECT FPeriod, FEndDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod DESC", {year}, 1);
  if (rs->Eof()) return std::nullopt;
  return BoundaryDate{ToYear(rs->Field(0)), platform::TryDateOfValue(rs->Field(1))};
}

std::optional<BoundaryDate> LastStart(contracts::Connection& connection, int32_t year) {
  auto rs =
      connection.Query("SELECT FPeriod, FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod DESC", {year}, 1);
  if (rs->Eof()) return std::nullopt;
  return BoundaryDate{ToYear(rs->Field(0)), platform::TryDateOfValue(rs->Field(1))};
}

void DeleteYear(contracts::Connection& connection, int32_t year) {
  connection.Execute("DELETE FROM t_PeriodDate WHERE FYear = ?", {year});
}

// A table name cannot be a bound parameter, so it is joined into the SQL text, while the row
// values are bound. An empty list of rows executes nothing.
void InsertRows(contracts::Connection& connection, const char* table, const std::vector<PeriodRow>& rows) {
  const std::string sql =
      std::string("INSERT INTO ") + table + " (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)";
  for (const auto& row : rows) connection.Execute(sql, {row.year, row.period, row.start, row.end});
}

// The work table must exist already; FillWorkTable creates it just before this call. The given
// year is left out because its new rows are inserted afterwards, and copying the old ones would
// leave both layouts in the table.
void CopyOtherYearsToWorkTable(contracts::Connection& connection, int32_t year) {
  connection.Execute(
      "INSERT INTO PeriodDate (FYear, FPeriod, FStartDate, FEndDate) "
      "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FYear <> ?",
      {year});
}

}  // namespace ostrel::host
