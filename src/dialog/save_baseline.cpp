#include "dialog/save_baseline.h"

#include <algorithm>
#include <utility>

#include "contracts/period_store.h"
#include "periods/ledger_keys.h"
#include "platform/variant.h"

namespace ostrel::dialog {

namespace {

// Null gets its own marker, so it differs from an empty text.
std::string FieldText(const platform::Variant& value) {
  return value.IsNull() ? std::string("<null>") : value.ToText();
}

contracts::AccountSnapshot Read(contracts::Connection& connection, std::vector<int32_t> years, bool profile) {
  return contracts::PeriodStore(connection).BaselineRows(std::move(years), profile);
}

// A year's rows, one line each, in an order of their own: two reads of the
// same rows give the same text, whatever order the engine answers them in.
std::string YearText(const contracts::AccountSnapshot& snapshot, int32_t year) {
  std::vector<std::string> lines;
  for (const contracts::SnapshotPeriod& row : snapshot.periods) {
    if (contracts::StoredWholeNumber(row.year) != year) continue;
    lines.push_back(FieldText(row.period) + '|' + FieldText(row.start) + '|' + FieldText(row.end) + '\n');
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The entries SavePro writes, in its order; an entry stored twice shows
// both values.
std::string ProfileText(const contracts::AccountSnapshot& snapshot) {
  std::map<std::string, std::vector<std::string>> stored;
  for (const contracts::SnapshotProfileEntry& row : snapshot.profile) {
    stored[FieldText(row.category) + '|' + FieldText(row.key)].push_back(FieldText(row.value));
  }
  std::string text;
  for (const periods::LedgerKey& entry : periods::kLedgerKeys) {
    const std::string name = std::string(entry.category) + '|' + entry.key;
    text += name + '=';
    const auto found = stored.find(name);
    if (found == stored.end()) {
      text += "<none>";
    } else {
      std::vector<std::string>& values = found->second;
      std::sort(values.begin(), values.end());
      for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : "\x1f") + values[i];
    }
    text += '\n';
  }
  return text;
}

}  // namespace

void SaveBaseline::NoteYear(contracts::Connection& connection, int32_t year) {
  m_years.erase(year);
  m_years[year] = YearText(Read(connection, {year}, false), year);
}

void SaveBaseline::NoteProfile(contracts::Connection& connection) {
  m_profile.reset();
  m_profile = ProfileText(Read(connection, {}, true));
}

bool SaveBaseline::Unchanged(contracts::Connection& connection, const std::vector<int32_t>& years, bool profile) const {
  std::vector<int32_t> noted;
  for (const int32_t year : years) {
    if (m_years.count(year) != 0) noted.push_back(year);
  }
  const bool compareProfile = profile && m_profile;
  if (noted.empty() && !compareProfile) return true;
  return UnchangedIn(Read(connection, noted, compareProfile), noted, compareProfile);
}

bool SaveBaseline::UnchangedIn(const contracts::AccountSnapshot& stored, const std::vector<int32_t>& years,
                               bool profile) const {
  std::vector<int32_t> noted;
  for (const int32_t year : years) {
    if (m_years.count(year) != 0) noted.push_back(year);
  }
  const bool compareProfile = profile && m_profile;
  for (const int32_t year : noted) {
    if (YearText(stored, year) != m_years.at(year)) return false;
  }
  return !compareProfile || ProfileText(stored) == *m_profile;
}

bool SaveBaseline::Stored(contracts::Connection& connection) const {
  const SaveBaseline now = Reread(connection);
  return now.m_years == m_years && (!m_profile || now.m_profile == m_profile);
}

SaveBaseline SaveBaseline::Reread(contracts::Connection& connection) const {
  std::vector<int32_t> years;
  for (const auto& noted : m_years) years.push_back(noted.first);
  return Reread(connection, Read(connection, years, true), years);
}

SaveBaseline SaveBaseline::Reread(contracts::Connection& connection, const contracts::AccountSnapshot& stored,
                                  const std::vector<int32_t>& covered) const {
  std::vector<int32_t> years;
  for (const auto& noted : m_years) {
    if (std::find(covered.begin(), covered.end(), noted.first) == covered.end()) return Reread(connection);
    years.push_back(noted.first);
  }
  SaveBaseline now;
  for (const int32_t year : years) now.m_years[year] = YearText(stored, year);
  now.m_profile = ProfileText(stored);
  return now;
}

}  // namespace ostrel::dialog
