#include "contracts/save_scope.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "contracts/account_set_identity.h"
#include "contracts/connection_string.h"
#include "contracts/dialect.h"
#include "contracts/save_journal.h"
#include "contracts/statement_hook.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.SaveScope";
// The lock timeout for the transaction, then the advisory lock, in one round
// trip (the materialised CTE runs first). The lock's first key keeps saves
// from colliding with other users of advisory locks on the same database.
constexpr const char* kTimeoutAndAdvisoryLock =
    "WITH timeout AS MATERIALIZED (SELECT set_config('lock_timeout', ?, true)) "
    "SELECT pg_advisory_xact_lock(1868919156, hashtext(current_database())) FROM timeout";

std::atomic<int> g_lockTimeoutMs{10000};
std::atomic<SaveStageObserver> g_stageObserver{nullptr};
std::atomic<SavePreviewObserver> g_previewObserver{nullptr};

void ReportStage(SaveStage stage) noexcept {
  if (SaveStageObserver observer = g_stageObserver.load()) observer(stage);
}

struct AmbientState {
  Connection* connection = nullptr;
  // The connection string as the save was begun with it: the dialog's, which
  // the host components are handed as the login context spells it.
  std::string spelling;
  std::thread::id owner;  // proxies are only handed out on this thread
  bool alive = true;
  int64_t nextSavepoint = 0;
};

std::mutex g_mutex;
using AmbientId = std::pair<std::string, std::thread::id>;
std::map<AmbientId, std::shared_ptr<AmbientState>>& Registry() {
  static std::map<AmbientId, std::shared_ptr<AmbientState>> registry;
  return registry;
}

// One account set, however its connection string is spelled.
std::string AmbientKey(std::string_view connectString) {
  return AccountSetIdentity(ParseConnectionString(connectString));
}

// What OpenConnection answers inside a save: the save's connection, with
// transactions turned into savepoints of the save's transaction.
class AmbientProxy final : public Connection {
 public:
  explicit AmbientProxy(std::shared_ptr<AmbientState> state)
      : m_state(std::move(state)), m_engine(m_state->connection->GetEngine()) {}
  ~AmbientProxy() override { Rollback(); }

  Engine GetEngine() const override { return m_engine; }
  const Dialect& GetDialect() const override { return DialectFor(m_engine); }

  std::unique_ptr<Recordset> Query(std::string_view sql, const Params& params, int maxRows) override {
    return Real().Query(sql, params, maxRows);
  }
  int64_t Execute(std::string_view sql, const Params& params) override { return Real().Execute(sql, params); }
  void ExecuteDeferred(std::string_view sql, const Params& params, const std::optional<Statement>& ifNoRow) override {
    Real().ExecuteDeferred(sql, params, ifNoRow);
  }
  void ExecuteBatch(const std::vector<Statement>& statements) override { Real().ExecuteBatch(statements); }

  void Begin() override {
    if (!m_savepoint.empty()) {
      throw platform::Error(platform::kErrInvalidCall, "a transaction is already open", kSource);
    }
    Connection& real = Real();
    std::string name = "ostrel_join_" + std::to_string(++m_state->nextSavepoint);
    real.Execute("SAVEPOINT " + name);
    m_savepoint = std::move(name);
  }

  void Commit() override {
    if (m_savepoint.empty()) throw platform::Error(platform::kErrInvalidCall, "no transaction is open", kSource);
    Real().Execute("RELEASE SAVEPOINT " + m_savepoint);
    m_savepoint.clear();
  }

  // Undoes this proxy's part only; the save decides about the rest. When the
  // engine has already ended the whole transaction (SQLite after an I/O
  // error) there is nothing left to undo, and the save fails on its next
  // statement.
  void Rollback() noexcept override {
    if (m_savepoint.empty()) return;
    const std::string name = std::exchange(m_savepoint, {});
    if (!m_state->alive) return;
    UnhookedStatements unhooked;
    try {
      m_state->connection->Execute("ROLLBACK TO SAVEPOINT " + name);
      m_state->connection->Execute("RELEASE SAVEPOINT " + name);
    } catch (...) {
    }
  }

  bool InTransaction() const override { return !m_savepoint.empty(); }
  bool Lost() const noexcept override { return m_state->alive && m_state->connection->Lost(); }

 private:
  Connection& Real() {
    if (!m_state->alive) {
      throw platform::Error(platform::kErrInvalidCall, "the save this connection joined has ended", kSource);
    }
    return *m_state->connection;
  }

  std::shared_ptr<AmbientState> m_state;
  Engine m_engine;
  std::string m_savepoint;
};

}  // namespace

SaveScope::SaveScope(Connection& connection, std::string_view connectString, ScopeKind kind)
    : m_connection(&connection), m_key(AmbientKey(connectString)), m_kind(kind) {
  {
    std::lock_guard lock(g_mutex);
    if (Registry().count({m_key, std::this_thread::get_id()}) != 0) {
      throw platform::Error(platform::kErrInvalidCall, "a save of this account set is already under way", kSource);
    }
  }
  m_connection->Begin();
  try {
    if (m_connection->GetEngine() == Engine::PostgreSQL) {
      m_connection->Query(kTimeoutAndAdvisoryLock, {std::to_string(g_lockTimeoutMs.load()) + "ms"});
    }
    if (m_kind == ScopeKind::Save) m_previewObserver = g_previewObserver.load();
    if (m_previewObserver) m_previewBefore = ReadJournalState(*m_connection);
  } catch (...) {
    m_connection->Rollback();
    throw;
  }
  auto state = std::make_shared<AmbientState>();
  state->connection = m_connection;
  state->spelling = std::string(connectString);
  state->owner = std::this_thread::get_id();
  {
    std::lock_guard lock(g_mutex);
    // A save of the same account set on another thread has an entry of its
    // own and waits for this one on the engine's lock.
    Registry()[{m_key, state->owner}] = state;
  }
  m_connection->RequireTransaction(true);
  Report(SaveStage::Begun);
}

void SaveScope::Report(SaveStage stage) const noexcept {
  if (m_kind == ScopeKind::Save) ReportStage(stage);
}

SaveScope::~SaveScope() {
  {
    std::lock_guard lock(g_mutex);
    for (auto it = Registry().begin(); it != Registry().end(); ++it) {
      if (it->second->connection == m_connection) {
        it->second->alive = false;
        Registry().erase(it);
        break;
      }
    }
  }
  m_connection->RequireTransaction(false);
  if (!m_committed && !m_previewed) {
    m_connection->Rollback();
    if (!m_outcomeUnknown) Report(SaveStage::RolledBack);
  }
}

void SaveScope::Commit(std::optional<JournalEntry> journalEntry) {
  if (m_committed || m_previewed) {
    throw platform::Error(platform::kErrInvalidCall, "the save is already committed", kSource);
  }
  if (m_previewObserver) {
    // The whole save has run; what it would store is read inside its
    // transaction, then nothing of it stays.
    SavePreview preview{*m_previewBefore, ReadJournalState(*m_connection), std::nullopt, std::move(journalEntry)};
    if (preview.journal) preview.multiplier = preview.journal->multiplier;
    m_previewObserver(preview);
    m_previewed = true;
    m_connection->Rollback();
    Report(SaveStage::RolledBack);
    return;
  }
  Report(SaveStage::Committing);
  try {
    m_connection->Commit();
  } catch (const platform::Error& error) {
    if (error.Number() == kErrCommitOutcomeUnknown) {
      m_outcomeUnknown = true;
      Report(SaveStage::OutcomeUnknown);
    }
    throw;
  }
  m_committed = true;
  Report(SaveStage::Committed);
}

void SetSaveStageObserver(SaveStageObserver observer) {
  g_stageObserver = observer;
}
void SetSavePreviewObserver(SavePreviewObserver observer) {
  g_previewObserver = observer;
}

std::unique_ptr<Connection> JoinAmbientConnection(std::string_view connectString) {
  std::lock_guard lock(g_mutex);
  if (Registry().empty()) return nullptr;
  // The save's own spelling names its account set without being read again.
  for (const auto& [id, state] : Registry()) {
    if (id.second == std::this_thread::get_id() && state->spelling == connectString) {
      return std::make_unique<AmbientProxy>(state);
    }
  }
  std::string key;
  try {
    key = AmbientKey(connectString);
  } catch (const platform::Error&) {
    return nullptr;  // OpenConnection reports the malformed string itself
  }
  auto found = Registry().find({key, std::this_thread::get_id()});
  if (found == Registry().end()) return nullptr;
  return std::make_unique<AmbientProxy>(found->second);
}

void SetSaveLockTimeoutMs(int milliseconds) {
  g_lockTimeoutMs = milliseconds;
}
int SaveLockTimeoutMs() {
  return g_lockTimeoutMs;
}

}  // namespace ostrel::contracts
