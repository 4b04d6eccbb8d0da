#include "dialog/save_baseline.h"

#include "platform/variant.h"

namespace ostrel::dialog {

namespace {

// The entries SavePro writes, in its order.
constexpr const char* kProfileEntries[][2] = {
    {"GL", "YearDifference"}, {"GL", "StartYear"},   {"GL", "StartPeriod"}, {"GL", "PeriodByMonth"},
    {"GL", "PeriodCount"},    {"PA", "PeriodCount"}, {"PA", "StartYear"},   {"PA", "StartPeriod"},
    {"PA", "PeriodByMonth"},  {"GL", "PeriodDates"},
};

std::string FieldText(const platform::Variant& value) {
  return value.IsNull() ? std::string("<null>") : value.ToText();
}

std::string StoredYear(contracts::Connection& connection, int32_t year) {
  auto records = connection.Query(
      "SELECT FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year});
  std::string text;
  for (; !records->Eof(); records->MoveNext()) {
    text +=
        FieldText(records->Field(0)) + '|' + FieldText(records->Field(1)) + '|' + FieldText(records->Field(2)) + '\n';
  }
  return text;
}

std::string StoredProfile(contracts::Connection& connection) {
  auto records = connection.Query(
      "SELECT FCategory, FKey, FValue FROM t_SystemProfile WHERE FCategory IN ('GL', 'PA') ORDER BY FCategory, FKey");
  std::map<std::string, std::string> stored;
  for (; !records->Eof(); records->MoveNext()) {
    stored[FieldText(records->Field(0)) + '|' + FieldText(records->Field(1))] = FieldText(records->Field(2));
  }
  std::string text;
  for (const auto& [category, key] : kProfileEntries) {
    const auto found = stored.find(std::string(category) + '|' + key);
    text += std::string(category) + '|' + key + '=' + (found == stored.end() ? "<none>" : found->second) + '\n';
  }
  return text;
}

}  // namespace

void SaveBaseline::NoteYear(contracts::Connection& connection, int32_t year) {
  m_years.erase(year);
  m_years[year] = StoredYear(connection, year);
}

void SaveBaseline::NoteProfile(contracts::Connection& connection) {
  m_profile.reset();
  m_profile = StoredProfile(connection);
}

bool SaveBaseline::Unchanged(contracts::Connection& connection, const std::vector<int32_t>& years, bool profile) const {
  for (const int32_t year : years) {
    const auto noted = m_years.find(year);
    if (noted != m_years.end() && StoredYear(connection, year) != noted->second) return false;
  }
  return !profile || !m_profile || StoredProfile(connection) == *m_profile;
}

bool SaveBaseline::Stored(contracts::Connection& connection) const {
  for (const auto& [year, rows] : m_years) {
    if (StoredYear(connection, year) != rows) return false;
  }
  return !m_profile || StoredProfile(connection) == *m_profile;
}

SaveBaseline SaveBaseline::Reread(contracts::Connection& connection) const {
  SaveBaseline now;
  for (const auto& [year, rows] : m_years) now.m_years[year] = StoredYear(connection, year);
  now.m_profile = StoredProfile(connection);
  return now;
}

}  // namespace ostrel::dialog
