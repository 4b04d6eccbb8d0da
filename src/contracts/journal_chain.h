// The digest chain of the save journal: each entry of t_PeriodJournal stores
// in FDigest the SHA-256 (hexadecimal, lower case) of a canonical text of its
// own fields and the digest of the entry before it, so that an entry changed,
// removed, inserted or moved after the fact no longer matches the chain.
//
// The canonical text (docs/architecture.md, "The save journal") is the line
// "ostrel-journal-1\n" followed by these fields, in this order, each written
// as "<length in bytes>:<bytes>," or, for a Null field, as "~,": the previous
// entry's digest ("" for the first entry of the chain), FTime, FUserName,
// FUserID, FMultiplier, FStartYear, FPeriods, FProfile, each as the engine
// hands its stored value back as text. FEntryID is not part of it: the table
// gives the id, and the order is in the chain itself.
//
// Entries written before the chain existed carry no digest. They are the
// unverified start of the chain and are never reported as tampering; an
// entry without a digest after one with a digest is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/journal_entry.h"

namespace ostrel::contracts {

// One stored row as the engine reads it back, before its change lists are
// parsed: what the digest covers.
struct JournalRow {
  int64_t id = 0;
  std::vector<StoredText> fields;  // FTime ... FProfile, in the canonical order
  StoredText digest;               // FDigest; nullopt for an entry older than the chain
};

// The SHA-256 of the row's canonical text after `previous`, in hexadecimal.
std::string JournalDigest(const JournalRow& row, const std::string& previous);

// Whether the table has the FDigest column (an older account set lacks it
// until its first save).
bool JournalHasDigests(Connection& connection);

// Adds FDigest to a table made before the chain; leaves a table that has it
// alone. Run inside the save's transaction.
void UpgradeJournalDigest(Connection& connection);

// The stored digest of the newest entry: nullopt when there is none, or the
// newest entry has none. One row by key, whatever the journal's length.
std::optional<std::string> NewestJournalDigest(Connection& connection);

// Computes and stores the digest of the entry `id` after `previous` (the
// newest digest read before the entry was appended, in the same lock).
void SealJournalEntry(Connection& connection, int64_t id, const std::optional<std::string>& previous);

// The statement that appends an entry and answers its stored row as the
// engine hands it back (FEntryID, then the columns the digest covers), so
// that it is sealed without being read again: the values bound are FTime,
// FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile.
extern const std::string kInsertJournalEntry;
// Seals the entry whose row `inserted` (the answer of kInsertJournalEntry)
// holds; answers its id.
int64_t SealInsertedJournalEntry(Connection& connection, Recordset& inserted,
                                 const std::optional<std::string>& previous);

// Every row, oldest first; none when the table does not exist.
std::vector<JournalRow> ReadJournalRows(Connection& connection);

struct ChainVerdict {
  enum class State {
    Whole,   // every entry after the unverified start matches the chain
    Broken,  // brokenAt is the first entry that does not
    Cut,     // the chain matches, but the kept head digest is not in it
  };
  State state = State::Whole;
  int64_t unverified = 0;  // entries of the unverified start
  int64_t verified = 0;    // entries that matched the chain
  std::optional<int64_t> brokenAt;
  std::optional<int64_t> lastId;  // the newest entry now stored
  std::string head;               // the newest digest now stored ("" for none)
};

// Walks the rows oldest first. `keptHead`: a digest an auditor kept from an
// earlier `history`; when the chain is whole but no entry carries it, the
// entries after it were removed (State::Cut).
ChainVerdict VerifyJournalChain(const std::vector<JournalRow>& rows, const std::optional<std::string>& keptHead);

}  // namespace ostrel::contracts
