// One save = one transaction. A SaveScope opens a transaction on the dialog's
// connection and makes it the ambient connection of its connection string in
// this process: while the scope lives, OpenConnection with the same account
// set answers a proxy on that connection, so the period updater, the profile
// writer and the batches join the save without knowing of it. The proxy's
// Begin/Commit/Rollback become SAVEPOINT / RELEASE / ROLLBACK TO, and dropping
// it leaves the real connection open.
//
// Saves of one account set are serialised: SQLite takes the write lock at
// BEGIN IMMEDIATE (waiting up to the busy timeout); PostgreSQL takes a
// transaction-scoped advisory lock on the database's name after setting a lock
// timeout for the transaction. A wait that runs out fails with
// kErrLockTimeout, on every engine, also when it happens on a later statement
// of the save (a table another connection holds).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/database.h"
#include "contracts/save_preview.h"

namespace ostrel::contracts {

// The stages of a save's transaction, as a transcript of the run records
// them for support and tests: Begun once the locks are held, Committing just
// before COMMIT is sent, then Committed, RolledBack (nothing of the save
// stays), or OutcomeUnknown (the connection broke during COMMIT).
enum class SaveStage { Begun, Committing, Committed, RolledBack, OutcomeUnknown };

// What a scope is for. A Save is what the stage observer and a dry run see.
// A YearAddition (the start-year step adding a year) takes the same lock and
// joins the period updater the same way, so that no save can copy the period
// table around it; it is no save: it reports no stages and commits in a dry
// run too, as the step stores its year at once.
enum class ScopeKind { Save, YearAddition };

class SaveScope {
 public:
  // Begins the transaction and registers the connection for connectString
  // (compared in its parsed form, so spelling and key case do not matter).
  // Fails when the connection already has a transaction open or the account
  // set already has an ambient connection on this thread.
  SaveScope(Connection& connection, std::string_view connectString, ScopeKind kind = ScopeKind::Save);
  // Rolls back unless committed and withdraws the registration; never throws.
  ~SaveScope();
  SaveScope(const SaveScope&) = delete;
  SaveScope& operator=(const SaveScope&) = delete;

  // Commits the whole save. On failure the transaction is rolled back.
  // journalEntry is what the save's journal writer appended; in a dry run
  // (contracts/save_preview.h) Commit reports it with the rows before and
  // after to the preview observer and rolls back instead, and Committed()
  // stays false.
  void Commit(std::optional<JournalEntry> journalEntry = std::nullopt);
  bool Committed() const { return m_committed; }

 private:
  void Report(SaveStage stage) const noexcept;

  Connection* m_connection;
  std::string m_key;
  bool m_committed = false;
  bool m_outcomeUnknown = false;
  ScopeKind m_kind;
  // Set for a dry run: whom Commit reports to, and the rows as they stood.
  SavePreviewObserver m_previewObserver = nullptr;
  std::optional<JournalState> m_previewBefore;
  bool m_previewed = false;
};

// Called on the saving thread at each stage; it must not throw and must not
// use the save's connection. One observer per process; null removes it.
using SaveStageObserver = void (*)(SaveStage stage) noexcept;
void SetSaveStageObserver(SaveStageObserver observer);

// The proxy OpenConnection answers for connectString while a SaveScope of the
// same account set lives on this thread; null otherwise. Other threads get
// connections of their own (and wait for the save's locks).
std::unique_ptr<Connection> JoinAmbientConnection(std::string_view connectString);

// How long a PostgreSQL save waits for a lock, in milliseconds (10000 unless a
// test shortens it). SQLite waits for its busy timeout.
void SetSaveLockTimeoutMs(int milliseconds);
int SaveLockTimeoutMs();

}  // namespace ostrel::contracts
