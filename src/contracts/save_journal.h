// The journal writer of a save. Constructed once the save's transaction holds
// its locks, it reads what the save can change as it stands: the period rows
// of the years the save writes, those its commit deletes before the start
// year, and the ledger's profile entries. Append, the save's last step before
// COMMIT, reads the same again and appends one entry with each row and entry
// that differs (none when the save changed nothing: the entry still records
// that this user saved). Entry and save commit or roll back together, so a
// refused, failed or killed save leaves no entry.
//
// What it reads is bounded by what the save can change, never by the stored
// years. A row that no change can name (a Null or non-numeric FYear or
// FPeriod, a Null FCategory or FKey, possible where the schema lacks NOT
// NULL) is left out: the journal records what it can and never stops a save.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/account_snapshot.h"
#include "contracts/database.h"
#include "contracts/journal_entry.h"

namespace ostrel::contracts {

// The rows a save may change, keyed as the tables key them.
struct JournalState {
  std::map<std::pair<int32_t, int32_t>, PeriodBounds> periods;        // (FYear, FPeriod)
  std::map<std::pair<std::string, std::string>, StoredText> profile;  // (FCategory, FKey)
};

// Every period row and profile entry (a dry run shows them all).
JournalState ReadJournalState(Connection& connection);

// What a save of `years` can change: their period rows, with `below` those
// of every year before it as well, and the profile entries of the categories
// the save writes ("GL" and "PA"). A few statements by key, whatever the
// number of stored years.
JournalState ReadJournalState(Connection& connection, const std::vector<int32_t>& years, std::optional<int32_t> below);

// The entry's change lists: every period row and profile entry that was added,
// removed or holds another value, in key order.
void DiffJournalStates(const JournalState& before, const JournalState& after, JournalEntry& entry);

// The current time in UTC, "YYYY-MM-DD HH:MM:SS".
std::string UtcNow();

class SaveJournal {
 public:
  // `years`: the years the save may write (its start year and the year it
  // shows). `deletesBelow`: the start year when the save commits periods,
  // whose batch deletes every year before it.
  SaveJournal(Connection& connection, std::vector<int32_t> years, std::optional<int32_t> deletesBelow);
  // The same from rows the save has just read in its transaction (`rows`:
  // at least every period row of `years`, with `deletesBelow` those of every
  // year before it, and the "GL" and "PA" profile rows); others are left out.
  SaveJournal(Connection& connection, std::vector<int32_t> years, std::optional<int32_t> deletesBelow,
              const AccountSnapshot& rows);

  // Appends the entry on the connection it was made on (creating the table
  // when the account set has none yet) and answers it. Pass on: a failure
  // reaches the save, which then rolls back.
  JournalEntry Append(const JournalUser& user, std::optional<int32_t> multiplier);
  // The same with the rows after the save's writes read by the caller, as
  // for the second constructor.
  JournalEntry Append(const JournalUser& user, std::optional<int32_t> multiplier, const AccountSnapshot& rowsAfter);

  // The rows it read, as the engine answered them, for another reader of the
  // same save that needs no more than these: the period rows of the years
  // asked for (and those below the start year the commit deletes) and the
  // "GL" and "PA" profile rows. Before: read at construction. After: read by
  // Append, null until then.
  const std::vector<int32_t>& Years() const { return m_years; }
  const AccountSnapshot& RowsBefore() const { return m_rowsBefore; }
  const AccountSnapshot* RowsAfter() const { return m_rowsAfter ? &*m_rowsAfter : nullptr; }

 private:
  Connection* m_connection;
  std::vector<int32_t> m_years;
  std::optional<int32_t> m_deletesBelow;
  AccountSnapshot m_rowsBefore;
  std::optional<AccountSnapshot> m_rowsAfter;
  JournalState m_before;
};

}  // namespace ostrel::contracts
