#include "contracts/period_store.h"

#include <utility>

#include "contracts/journal_table.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

platform::Date FieldDate(const Recordset& records, const char* name) {
  return platform::DateOfValue(records.Field(name));
}

// A Null period number ends the load like every other Null field.
platform::Variant FieldNumber(const Recordset& records, const char* name) {
  const platform::Variant& value = records.Field(name);
  static_cast<void>(value.ToText());  // Null: invalid use of Null
  return value;
}

}  // namespace

platform::Variant PeriodStore::LastStoredYear() {
  return m_connection->Query("SELECT Max(FYear) FROM t_perioddate")->Field(0);
}

bool PeriodStore::AnyYearStored() {
  return !m_connection->Query("select FYear from t_PeriodDate where FYear is not null", {}, 1)->Eof();
}

bool PeriodStore::YearStored(int32_t year) {
  return !m_connection->Query("SELECT FYear FROM t_PeriodDate WHERE FYear = ?", {platform::Variant(year)}, 1)->Eof();
}

std::vector<std::string> PeriodStore::YearsFrom(int32_t year, int limit) {
  auto records = m_connection->Query("SELECT distinct(FYear) FROM t_perioddate where FYear>= ? order by FYear",
                                     {platform::Variant(year)}, limit);
  std::vector<std::string> years;
  for (; !records->Eof() && static_cast<int>(years.size()) < limit; records->MoveNext()) {
    years.push_back(platform::Trim(records->Field(0).ToText()));
  }
  return years;
}

std::vector<YearPeriodRow> PeriodStore::YearPeriods(int32_t year) {
  auto records =
      m_connection->Query("SELECT * FROM t_perioddate where fyear=? order by FPeriod", {platform::Variant(year)});
  std::vector<YearPeriodRow> periods;
  periods.reserve(static_cast<std::size_t>(records->RecordCount()));
  for (; !records->Eof(); records->MoveNext()) {
    periods.push_back(
        {FieldNumber(*records, "FPeriod"), FieldDate(*records, "FStartdate"), FieldDate(*records, "FEnddate")});
  }
  return periods;
}

std::vector<platform::Date> PeriodStore::YearStarts(int32_t year) {
  auto records = m_connection->Query("SELECT FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod",
                                     {platform::Variant(year)});
  std::vector<platform::Date> starts;
  for (; !records->Eof(); records->MoveNext()) starts.push_back(platform::DateOfValue(records->Field(0)));
  return starts;
}

std::optional<platform::Variant> PeriodStore::ProfileValue(const std::string& category, const std::string& key) {
  auto records = m_connection->Query(kProfileEntryQuery, {platform::Variant(category), platform::Variant(key)});
  if (records->Eof()) return std::nullopt;
  return records->Field("FValue");
}

bool PeriodStore::JournalHolds(int64_t entryId) {
  // Asked of the catalog first, as a query of a missing table ends a
  // PostgreSQL transaction.
  if (!JournalTableExists(*m_connection)) return false;
  return !m_connection
              ->Query("SELECT FEntryID FROM t_PeriodJournal WHERE FEntryID = ?",
                      {platform::Variant(static_cast<double>(entryId))}, 1)
              ->Eof();
}

AccountSnapshot PeriodStore::BaselineRows(std::vector<int32_t> years, bool profile) {
  SnapshotRequest request;
  request.years = std::move(years);
  request.profile = profile ? ProfileRows::Saved : ProfileRows::None;
  return ReadSnapshot(*m_connection, request);
}

}  // namespace ostrel::contracts
