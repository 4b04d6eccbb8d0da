// What both engines' connections share: the transaction statements, batches
// (one transaction, or a savepoint inside an open one), the commit whose
// outcome a broken connection leaves unknown, and the check that a save's
// required transaction is still open. An engine adds how it sends a
// statement and reads the answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contracts/database.h"

namespace ostrel::storage {

class ConnectionBase : public contracts::Connection {
 public:
  // Inside an open transaction the statements run under a savepoint, which a
  // failure rolls back alone; otherwise in a transaction of their own.
  void ExecuteBatch(const std::vector<contracts::Statement>& statements) final;
  void Begin() final;
  void BeginReadOnly() final;
  // Fails with kErrConnectionLost when the connection broke before, and with
  // kErrCommitOutcomeUnknown when it broke during COMMIT.
  void Commit() final;
  // Some failures end the transaction inside the engine already (SQLite on a
  // full disk or an I/O error); a second ROLLBACK would only report that.
  void Rollback() noexcept final;
  void RequireTransaction(bool required) noexcept final { m_transactionRequired = required; }

 protected:
  // source: the engine's name as its errors report it.
  explicit ConnectionBase(const char* source) : m_source(source) {}

  const char* Source() const { return m_source; }

  // Every statement an engine sends passes here first.
  void BeforeStatement(std::string_view sql) const;

  // The statement that opens a transaction ("BEGIN IMMEDIATE" takes SQLite's
  // write lock at once).
  virtual const char* BeginStatement() const = 0;
  // The statement that opens a read-only transaction: one snapshot for every
  // read, no write lock.
  virtual const char* ReadOnlyBeginStatement() const = 0;
  // Sends a statement without parameters and rows (the transaction
  // statements), after BeforeStatement.
  virtual void RunControl(const std::string& sql) = 0;
  // Sends COMMIT; an engine that answers a failed transaction's COMMIT with a
  // rollback turns that into a failure.
  virtual void SendCommit() { RunControl("COMMIT"); }
  // Sends what ExecuteDeferred kept, if the engine keeps anything.
  virtual void SendDeferred() {}
  // Sends a statement past BeforeStatement and ignores its failure: the way
  // out of a failure, which cannot report one.
  virtual void RunQuietly(const std::string& sql) noexcept = 0;

 private:
  const char* m_source;
  bool m_transactionRequired = false;
};

}  // namespace ostrel::storage
