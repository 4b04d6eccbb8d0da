#include "host/period_updater.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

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

// The description of an overlap refusal: the year's own date at the boundary,
// the other year and that year's date at the boundary, separated by blanks.
std::string OverlapDescription(const platform::Date& own, int32_t otherYear, const platform::Date& other) {
  return platform::DateToText(own) + " " + std::to_string(otherYear) + " " + platform::DateToText(other);
}

int64_t Day(const platform::Date& date) {
  return date.DayNumber();
}

// A neighbour's boundary date that is Null or no date cannot be compared: the
// year is refused rather than laid out over that neighbour unseen.
platform::Date ReadableBoundary(int32_t otherYear, const BoundaryDate& boundary) {
  if (boundary.date) return *boundary.date;
  throw platform::Error(
      platform::kErrUpdaterBoundaryUnreadable,
      platform::ErrorText(
          "%1年第%2期的日期无法读取，无法检查会计期间是否与该年重叠，未作任何修改。请先修正该期间的日期。",
          {std::to_string(otherYear), std::to_string(boundary.period)}),
      kSource);
}

// A year's periods may neither begin on or before the last day of the stored
// year before it nor end on or after the first day of the stored year after
// it; a gap between them is allowed.
void RefuseOverlaps(contracts::Connection& connection, int32_t year, const std::vector<PeriodRow>& rows) {
  const auto years = StoredYears(connection);
  const auto before = std::lower_bound(years.begin(), years.end(), year);
  const auto after = std::upper_bound(years.begin(), years.end(), year);
  if (before != years.begin()) {
    const int32_t previousYear = *std::prev(before);
    if (const auto boundary = LastEnd(connection, previousYear)) {
      const platform::Date previousEnd = ReadableBoundary(previousYear, *boundary);
      if (Day(rows.front().start) <= Day(previousEnd)) {
        throw platform::Error(platform::kErrUpdaterOverlapsPrevious,
                              OverlapDescription(rows.front().start, previousYear, previousEnd), kSource);
      }
    }
  }
  if (after != years.end()) {
    if (const auto boundary = FirstStart(connection, *after)) {
      const platform::Date nextStart = ReadableBoundary(*after, *boundary);
      if (Day(rows.back().end) >= Day(nextStart)) {
        throw platform::Error(platform::kErrUpdaterOverlapsNext, OverlapDescription(rows.back().end, *after, nextStart),
                              kSource);
      }
    }
  }
}

void FillWorkTable(contracts::Connection& connection, int32_t year, const std::string& periodDates) {
  const auto rows = LayOutYear(year, ParsePeriodDateList(periodDates));
  const contracts::Dialect& dialect = connection.GetDialect();

  contracts::Transaction transaction(connection);
  if (const auto previous = LastStart(connection, year - 1)) {
    const platform::Date previousStart = ReadableBoundary(year - 1, *previous);
    if (rows.front().start < previousStart) {
      throw platform::Error(platform::kErrUpdaterRefusal, platform::DateToText(previousStart), kSource);
    }
  }
  RefuseOverlaps(connection, year, rows);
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

  if (years.empty()) {
    InsertRows(*connection, kPeriodTable, LayOutYear(fiscalYear, CalendarMonthStarts(fiscalYear)));
    transaction.Commit();
    return;
  }
  // A layout that would overlap a stored neighbour (the gap between two
  // stored years is shorter than a year) is refused as an edit is, and
  // nothing is added.
  const int32_t nearest = NearestYear(years, fiscalYear);
  const auto rows =
      LayOutYear(fiscalYear, ShiftByYears(StartsOf(ReadYear(*connection, nearest)), fiscalYear - nearest));
  RefuseOverlaps(*connection, fiscalYear, rows);
  InsertRows(*connection, kPeriodTable, rows);
  transaction.Commit();
}

}  // namespace ostrel::host
