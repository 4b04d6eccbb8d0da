#include "contracts/added_year_journal.h"

#include <string>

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
std::optional<int32_t> StoredStartYear(Connection& connection) {
  auto records =
      connection.Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = 'StartYear'", {}, 1);
  if (records->Eof() || records->Field(0).IsNull()) return std::nullopt;
  try {
    return platform::RoundToInt32(platform::ToDouble(records->Field(0).ToText()));
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

}  // namespace

JournalEntry AppendAddedYear(Connection& connection, const JournalUser& user, int32_t year,
                             std::optional<int32_t> multiplier) {
  JournalEntry entry;
  entry.multiplier = multiplier;
  entry.timeUtc = UtcNow();
  entry.user = user;
  entry.startYear = StoredStartYear(connection);
  auto records = connection.Query(
      "SELECT FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year});
  for (; !records->Eof(); records->MoveNext()) {
    entry.periods.push_back({year, static_cast<int32_t>(records->Field(0).ToDouble()), std::nullopt,
                             PeriodBounds{TextOf(records->Field(1)), TextOf(records->Field(2))}});
  }
  UpgradeJournalTable(connection);
  entry.id = AppendJournalEntry(connection, entry);
  return entry;
}

}  // namespace ostrel::contracts
