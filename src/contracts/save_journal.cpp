/*
 * Snapshots the period rows and profile entries at construction, snapshots them again in Append,
 * and turns the difference into one journal row. Both snapshots are sorted maps, so a single merge
 * pass over each pair finds every change in key order. Append must run on the same connection
 * after the save's last write, because later changes would miss the second snapshot.
 */
#include "contracts/save_journal.h"

#include <chrono>
#include <ctime>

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
  JournalState state;
  auto periods = connection.Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate");
  for (; !periods->Eof(); periods->MoveNext()) {
    const auto key = std::pair{static_cast<int32_t>(periods->Field(0).ToDouble()),
                               static_cast<int32_t>(periods->Field(1).ToDouble())};
    state.periods[key] = {TextOf(periods->Field(2)), TextOf(periods->Field(3))};
  }
  auto profile = connection.Query("SELECT FCategory, FKey, FValue FROM t_SystemProfile");
  for (; !profile->Eof(); profile->MoveNext()) {
    state.profile[{profile->Field(0).ToText(), profile->Field(1).ToText()}] = TextOf(profile->Field(2));
  }
  return state;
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

SaveJournal::SaveJournal(Connection& connection) : m_connection(&connection), m_before(ReadJournalState(connection)) {}

JournalEntry SaveJournal::Append(const JournalUser& user, std::optional<int32_t> multiplier) {
  const JournalState after = ReadJournalState(*m_connection);
  JournalEntry entry;
  entry.timeUtc = UtcNow();
  entry.user = user;
  entry.multiplier = multiplier;
  // Taken from the second snapshot, so a save that changes the start year records the new one.
  entry.startYear = StartYearOf(after);
  DiffJournalStates(m_before, after, entry);
  // Must precede the insert, which needs the table.
  UpgradeJournalTable(*m_connection);
  entry.id = AppendJournalEntry(*m_connection, entry);
  return entry;
}

}  // namespace ostrel::contracts
