// One save = one transaction. A SaveScope opens a transaction on the dialog's
// connection and registers it as the ambient connection of its account set on
// this thread (contracts/ambient_connection.h): while the scope lives, the
// period updater, the profile writer and the batches join the save.
//
// Saves of one account set are serialised by the lock the dialect names
// (Dialect::SaveLockQuery): SQLite's write lock, which BEGIN IMMEDIATE takes
// (waiting up to the busy timeout), or PostgreSQL's advisory lock, with a
// lock timeout for the transaction (SaveLockTimeoutMs). A wait that runs out
// fails with kErrLockTimeout, on every engine, also when it happens on a
// later statement of the save (a table another connection holds).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/ambient_connection.h"
#include "contracts/database.h"
#include "contracts/save_preview.h"
#include "contracts/save_stages.h"
#include "contracts/wait_limits.h"

namespace ostrel::contracts {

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
  std::optional<AmbientRegistration> m_registration;
  bool m_committed = false;
  bool m_outcomeUnknown = false;
  ScopeKind m_kind;
  // Set for a dry run: whom Commit reports to, and the rows as they stood.
  SavePreviewObserver m_previewObserver = nullptr;
  std::optional<JournalState> m_previewBefore;
  bool m_previewed = false;
};

}  // namespace ostrel::contracts
