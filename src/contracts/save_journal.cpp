#include "contracts/save_journal.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "contracts/account_snapshot.h"
#include "contracts/journal_table.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

// Keeps NULL apart from empty text, so a change from one to the other counts as a difference.
StoredText TextOf(const platform::Variant& value) {
  if (value.IsNull()) return std::nullopt;
  return value.ToText();
}

// Walks two sorted maps side by side and calls `changed` with each key whose
// value differs, is only before, or is only after.
template <typename Map, typename Changed>
void Merge(const Map& before, const Map& after, Changed changed) {
  using Value = typename Map::mapped_type;
  // With keys 1, 2 before and 2, 3 after, the walk reports 1 as removed, compares the two values
  // of 2, then reports 3 as added.
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      // The outer optional tells whether the row exists. A profile value is itself optional, so a
      // row holding NULL stays distinct from a missing row.
      changed(b->first, std::optional<Value>(b->second), std::optional<Value>());
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      changed(a->first, std::optional<Value>(), std::optional<Value>(a->second));
      ++a;
    } else {
      if (!(b->second == a->second))
        changed(a->first, std::optional<Value>(b->second), std::optional<Value>(a->second));
      ++b;
      ++a;
    }
  }
}

// Rows whose key no change list can name are left out: the journal records
// what it can and never fails a save on a row it reads only for itself.
JournalState JournalStateOf(const AccountSnapshot& snapshot) {
  JournalState state;
  for (const SnapshotPeriod& row : snapshot.periods) {
    const std::optional<int32_t> year = StoredWholeNumber(row.year);
    const std::optional<int32_t> period = StoredWholeNumber(row.period);
    if (!year || !period) continue;
    state.periods[{*year, *period}] = {TextOf(row.start), TextOf(row.end)};
  }
  for (const SnapshotProfileEntry& row : snapshot.profile) {
    const StoredText category = TextOf(row.category);
    const StoredText key = TextOf(row.key);
    if (!category || !key) continue;
    state.profile[{*category, *key}] = TextOf(row.value);
  }
  return state;
}

// A missing entry, a NULL and text that is not a number all give no start year, so none of them
// stops the save.
std::optional<int32_t> StartYearOf(const JournalState& state) {
  auto found = state.profile.find({"GL", "StartYear"});
  if (found == state.profile.end() || !found->second) return std::nullopt;
  try {
    return platform::RoundToInt32(platform::ToDouble(*found->second));
  } catch (const platform::Error&) {
    return std::nullopt;  // not a number: the journal records no start year
  }
}

}  // namespace

JournalState ReadJournalState(Connection& connection) {
  SnapshotRequest request;
  request.allPeriods = true;
  request.profile = ProfileRows::All;
  return JournalStateOf(ReadSnapshot(connection, request));
}

namespace {

AccountSnapshot ReadSavedRows(Connection& connection, const std::vector<int32_t>& years, std::optional<int32_t> below) {
  SnapshotRequest request;
  request.years = years;
  request.below = below;
  request.profile = ProfileRows::Saved;
  return ReadSnapshot(connection, request);
}

// The rows of `rows` a journal of `years` (and those below `below`) reads.
AccountSnapshot SavedRowsOf(const AccountSnapshot& rows, const std::vector<int32_t>& years,
                            std::optional<int32_t> below) {
  AccountSnapshot own;
  own.profile = rows.profile;
  for (const SnapshotPeriod& row : rows.periods) {
    const std::optional<int32_t> year = StoredWholeNumber(row.year);
    if (!year) continue;
    if ((below && *year < *below) || std::find(years.begin(), years.end(), *year) != years.end()) {
      own.periods.push_back(row);
    }
  }
  return own;
}

}  // namespace

JournalState ReadJournalState(Connection& connection, const std::vector<int32_t>& years, std::optional<int32_t> below) {
  return JournalStateOf(ReadSavedRows(connection, years, below));
}

void DiffJournalStates(const JournalState& before, const JournalState& after, JournalEntry& entry) {
  // Only the two lists are replaced; the entry's other fields stay as the caller set them.
  entry.periods.clear();
  entry.profile.clear();
  Merge(before.periods, after.periods, [&](const auto& key, auto was, auto is) {
    entry.periods.push_back({key.first, key.second, std::move(was), std::move(is)});
  });
  Merge(before.profile, after.profile, [&](const auto& key, auto was, auto is) {
    entry.profile.push_back({key.first, key.second, std::move(was), std::move(is)});
  });
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

SaveJournal::SaveJournal(Connection& connection, std::vector<int32_t> years, std::optional<int32_t> deletesBelow)
    : m_connection(&connection),
      m_years(std::move(years)),
      m_deletesBelow(deletesBelow),
      m_rowsBefore(ReadSavedRows(connection, m_years, m_deletesBelow)),
      m_before(JournalStateOf(m_rowsBefore)) {}

SaveJournal::SaveJournal(Connection& connection, std::vector<int32_t> years, std::optional<int32_t> deletesBelow,
                         const AccountSnapshot& rows)
    : m_connection(&connection),
      m_years(std::move(years)),
      m_deletesBelow(deletesBelow),
      m_rowsBefore(SavedRowsOf(rows, m_years, m_deletesBelow)),
      m_before(JournalStateOf(m_rowsBefore)) {}

JournalEntry SaveJournal::Append(const JournalUser& user, std::optional<int32_t> multiplier) {
  // The same rows again: a row the commit deleted is no longer among them.
  return Append(user, multiplier, ReadSavedRows(*m_connection, m_years, m_deletesBelow));
}

JournalEntry SaveJournal::Append(const JournalUser& user, std::optional<int32_t> multiplier,
                                 const AccountSnapshot& rowsAfter) {
  m_rowsAfter = SavedRowsOf(rowsAfter, m_years, m_deletesBelow);
  const JournalState after = JournalStateOf(*m_rowsAfter);
  JournalEntry entry;
  entry.timeUtc = UtcNow();
  entry.user = user;
  entry.multiplier = multiplier;
  entry.startYear = StartYearOf(after);
  DiffJournalStates(m_before, after, entry);
  UpgradeJournalTable(*m_connection);
  entry.id = AppendJournalEntry(*m_connection, entry);
  return entry;
}

}  // namespace ostrel::contracts
