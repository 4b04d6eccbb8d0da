#include "host/period_updater.h"

#include <algorithm>
#include <cstdlib>

#include "contracts/database.h"
#include "contracts/dialect.h"
#include "host/period_layout.h"
#include "host/period_table.h"
#include "platform/error.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "Calvex.clsUpdate";

std::vector<platform::Date> StartsOf(const std::vector<PeriodRow>& rows) {
  std::vector<platform::Date> starts;
  starts.reserve(rows.size());
  for (const auto& row : rows) starts.push_back(row.start);
  return starts;
}

// The stored year closest to `year`; the earlier of two equally close ones.
int32_t NearestYear(const std::vector<int32_t>& years, int32_t year) {
  return *std::min_element(years.begin(), years.end(), [year](int32_t a, int32_t b) {
    const auto da = std::abs(a - year);
    const auto db = std::abs(b - year);
    return da != db ? da < db : a < b;
  });
}

void WriteFirstPeriods(contracts::Connection& connection, int32_t year) {
  const auto rows = LayOutYear(year, CalendarMonthStarts(year));
  contracts::Transaction transaction(connection);
  DeleteYear(connection, year);
  InsertRows(connection, kPeriodTable, rows);
  transaction.Commit();
}

void FillWorkTable(contracts::Connection& connection, int32_t year, const std::string& periodDates) {
  const auto rows = LayOutYear(year, ParsePeriodDateList(periodDates));
  const contracts::Dialect& dialect = connection.GetDialect();

  contracts::Transaction transaction(connection);
  const auto previous = ReadYear(connection, year - 1);
  if (!previous.empty() && rows.front().start < previous.back().start) {
    throw platform::Error(platform::kErrUpdaterRefusal, platform::DateToText(previous.back().start), kSource);
  }
  connection.Execute(dialect.DropWorkTableIfExists());
  connection.Execute(dialect.CreateWorkTable());
  CopyOtherYearsToWorkTable(connection, year);
  InsertRows(connection, kWorkTable, rows);
  transaction.Commit();
}

}  // namespace

void PeriodUpdater::ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) {
  const int32_t fiscalYear = FiscalYear(year);
  auto connection = contracts::OpenConnection(connectString);
  if (periodDates.empty()) {
    WriteFirstPeriods(*connection, fiscalYear);
  } else {
    FillWorkTable(*connection, fiscalYear, periodDates);
  }
}

void PeriodUpdater::AddDate(std::string& connectString, int32_t& year) {
  const int32_t fiscalYear = FiscalYear(year);
  auto connection = contracts::OpenConnection(connectString);

  contracts::Transaction transaction(*connection);
  const auto years = StoredYears(*connection);
  if (std::find(years.begin(), years.end(), fiscalYear) != years.end()) return;

  std::vector<platform::Date> starts;
  if (years.empty()) {
    starts = CalendarMonthStarts(fiscalYear);
  } else {
    const int32_t nearest = NearestYear(years, fiscalYear);
    starts = ShiftByYears(StartsOf(ReadYear(*connection, nearest)), fiscalYear - nearest);
  }
  InsertRows(*connection, kPeriodTable, LayOutYear(fiscalYear, starts));
  transaction.Commit();
}

}  // namespace ostrel::host
