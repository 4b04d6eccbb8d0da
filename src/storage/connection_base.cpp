#include "storage/connection_base.h"

#include "contracts/savepoint.h"
#include "contracts/statement_hook.h"
#include "platform/error.h"

namespace ostrel::storage {

namespace {

constexpr const char* kSavepoint = "ostrel_batch";

}  // namespace

void ConnectionBase::BeforeStatement(std::string_view sql) const {
  contracts::RunStatementHook(sql);
  if (m_transactionRequired && !InTransaction()) {
    throw platform::Error(platform::kErrDatabase, "the save's transaction has ended; nothing more is written",
                          m_source);
  }
}

void ConnectionBase::ExecuteBatch(const std::vector<contracts::Statement>& statements) {
  // Nothing to run, nothing to undo: no savepoint or transaction is sent.
  if (statements.empty()) return;
  if (InTransaction()) {
    contracts::Savepoint savepoint(*this, kSavepoint);
    for (const auto& statement : statements) Execute(statement.sql, statement.params);
    savepoint.Release();
    return;
  }
  contracts::Transaction transaction(*this);
  for (const auto& statement : statements) Execute(statement.sql, statement.params);
  transaction.Commit();
}

void ConnectionBase::Begin() {
  if (InTransaction()) throw platform::Error(platform::kErrInvalidCall, "a transaction is already open", m_source);
  RunControl(BeginStatement());
}

void ConnectionBase::BeginReadOnly() {
  if (InTransaction()) throw platform::Error(platform::kErrInvalidCall, "a transaction is already open", m_source);
  RunControl(ReadOnlyBeginStatement());
}

void ConnectionBase::Commit() {
  if (Lost()) {
    throw platform::Error(contracts::kErrConnectionLost, "the connection to the server was lost before the commit",
                          m_source);
  }
  if (!InTransaction()) throw platform::Error(platform::kErrInvalidCall, "no transaction is open", m_source);
  // Deferred statements go first and on their own: a connection that breaks
  // while they are sent leaves the transaction uncommitted, not unknown.
  SendDeferred();
  try {
    SendCommit();
  } catch (const platform::Error& error) {
    // The server may have committed before the connection broke.
    if (Lost()) throw platform::Error(contracts::kErrCommitOutcomeUnknown, error.Description(), m_source);
    throw;
  }
}

void ConnectionBase::Rollback() noexcept {
  if (InTransaction()) RunQuietly("ROLLBACK");
}

}  // namespace ostrel::storage
