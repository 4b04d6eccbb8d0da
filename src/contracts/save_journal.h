// The journal writer of a save. Constructed once the save's transaction holds
// its locks, it reads every period row and profile entry as they stand; Append,
// the save's last step before COMMIT, reads them again and appends one entry
// with each row and entry that differs (none when the save changed nothing:
// the entry still records that this user saved). Entry and save commit or
// roll back together, so a refused, failed or killed save leaves no entry.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "contracts/database.h"
#include "contracts/journal_entry.h"

namespace ostrel::contracts {

// The rows a save may change, keyed as the tables key them.
struct JournalState {
  std::map<std::pair<int32_t, int32_t>, PeriodBounds> periods;        // (FYear, FPeriod)
  std::map<std::pair<std::string, std::string>, StoredText> profile;  // (FCategory, FKey)
};

JournalState ReadJournalState(Connection& connection);

// The entry's change lists: every period row and profile entry that was added,
// removed or holds another value, in key order.
void DiffJournalStates(const JournalState& before, const JournalState& after, JournalEntry& entry);

// The current time in UTC, "YYYY-MM-DD HH:MM:SS".
std::string UtcNow();

class SaveJournal {
 public:
  explicit SaveJournal(Connection& connection);

  // Appends the entry on the connection it was made on (creating the table
  // when the account set has none yet) and answers it. Pass on: a failure
  // reaches the save, which then rolls back.
  JournalEntry Append(const JournalUser& user, std::optional<int32_t> multiplier);

 private:
  Connection* m_connection;
  JournalState m_before;
};

}  // namespace ostrel::contracts
