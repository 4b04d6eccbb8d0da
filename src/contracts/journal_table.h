// The table of the save journal, t_PeriodJournal: one row per committed save,
// appended inside the save's transaction (contracts/save_journal.h).
//
// Account sets made before the journal existed lack the table; the first
// save that journals creates it (UpgradeJournalTable, which leaves an
// existing table and its rows alone), so an older account set gains it
// without losing anything and without a separate upgrade step. Readers treat
// a missing table as an empty journal and never create it.
#pragma once

#include <vector>

#include "contracts/database.h"
#include "contracts/journal_entry.h"

namespace ostrel::contracts {

// Creates the table unless it exists; run it inside the save's transaction,
// so that a save that does not commit does not leave the table behind either.
void UpgradeJournalTable(Connection& connection);

// Whether the account set has the table, asked of the catalog (on PostgreSQL a
// query of a missing table would end what a read transaction can still read).
bool JournalTableExists(Connection& connection);

// Appends the entry (its id is given by the table) and answers the id.
int64_t AppendJournalEntry(Connection& connection, const JournalEntry& entry);

// Every entry, newest first; none when the table does not exist. A row that
// cannot be read is an entry with `unreadable` set, not a failure.
std::vector<JournalEntry> ReadJournal(Connection& connection);

}  // namespace ostrel::contracts
