#include "contracts/added_year_journal.h"

#include <algorithm>
#include <string>

#include "contracts/account_snapshot.h"
#include "contracts/journal_table.h"
#include "contracts/save_journal.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

StoredText TextOf(const platform::Variant& value) {
  if (value.IsNull()) return std::nullopt;
  return value.ToText();
}

// The ledger's start year as stored, when it is a number.
std::optional<int32_t> StoredStartYear(const AccountSnapshot& snapshot) {
  for (const SnapshotProfileEntry& row : snapshot.profile) {
    if (row.category.IsNull() || row.key.IsNull() || row.category.ToText() != "GL" || row.key.ToText() != "StartYear") {
      continue;
    }
    if (row.value.IsNull()) return std::nullopt;
    try {
      return platform::RoundToInt32(platform::ToDouble(row.value.ToText()));
    } catch (const platform::Error&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

JournalEntry AppendAddedYear(Connection& connection, const JournalUser& user, int32_t year,
                             std::optional<int32_t> multiplier) {
  JournalEntry entry;
  entry.multiplier = multiplier;
  entry.timeUtc = UtcNow();
  entry.user = user;
  SnapshotRequest request;
  request.years = {year};
  request.profile = ProfileRows::Saved;
  const AccountSnapshot added = ReadSnapshot(connection, request);
  entry.startYear = StoredStartYear(added);
  for (const SnapshotPeriod& row : added.periods) {
    entry.periods.push_back({year, static_cast<int32_t>(row.period.ToDouble()), std::nullopt,
                             PeriodBounds{TextOf(row.start), TextOf(row.end)}});
  }
  std::stable_sort(entry.periods.begin(), entry.periods.end(),
                   [](const PeriodChange& a, const PeriodChange& b) { return a.period < b.period; });
  UpgradeJournalTable(connection);
  entry.id = AppendJournalEntry(connection, entry);
  return entry;
}

}  // namespace ostrel::contracts
