// The journal entry of a year the start-year step added (the period updater's
// AddDate): who added it and when, and its periods as added. The step stores
// its year at once, outside any save, so without this entry a year would be
// in the account set with no trace of who put it there.
#pragma once

#include <cstdint>
#include <optional>

#include "contracts/database.h"
#include "contracts/journal_entry.h"

namespace ostrel::contracts {

// Appends one entry for `year` on `connection`, inside the transaction that
// added it (the scope of the step holds the save's lock): every stored
// period of the year as added (nothing before), no profile change, the
// multiplier the step gave FCheck (none when it left the column alone), and
// the start year the ledger names. Creates the journal table when the account set has none.
// Answers the entry with its id. Pass on: a failure reaches the step, which
// then adds nothing.
JournalEntry AppendAddedYear(Connection& connection, const JournalUser& user, int32_t year,
                             std::optional<int32_t> multiplier);

}  // namespace ostrel::contracts
