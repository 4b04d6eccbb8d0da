// The account set's database as the dialog and the host components use it:
// open from a connection string, read-only static queries with an exact record
// count, statements, and batches that run in one transaction.
//
// Values always travel as bound parameters: a statement's text holds '?' for
// each value (the PostgreSQL engine numbers them $1, $2, ... itself). Every
// failure is a platform::Error carrying the engine's description; a missing
// table is platform::kErrTableMissing on every engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace ostrel::contracts {

enum class Engine { SQLite, PostgreSQL };

using Params = std::vector<platform::Variant>;

struct Statement {
  std::string sql;
  Params params;
};

class Dialect;

// What a transaction is for, chosen where it is begun. Write: SQLite takes the
// write lock at once, so that the first write never waits or fails on a
// reader's lock in the middle. ReadOnly: the transaction only reads; every
// read sees one snapshot and no write lock is taken (PostgreSQL refuses
// every write in it; on SQLite a connection opened read-only does).
enum class TransactionBehaviour { Write, ReadOnly };

// The connection to the server broke (the server went away or restarted, the
// network dropped): nothing more runs on it, only a new connection helps.
inline constexpr int32_t kErrConnectionLost = static_cast<int32_t>(0x80040E7Du);
// The connection broke while COMMIT was under way: the server may have
// committed the transaction or not, and this side cannot tell which.
inline constexpr int32_t kErrCommitOutcomeUnknown = static_cast<int32_t>(0x80040E7Eu);
// A lock wait ran out (the account set is being saved or held elsewhere).
inline constexpr int32_t kErrLockTimeout = static_cast<int32_t>(0x80040E31u);
// The server took the connection but did not answer within the connect
// timeout: it is overloaded, hung or not a database server; no other user's
// save keeps a connection from opening.
inline constexpr int32_t kErrServerNoAnswer = static_cast<int32_t>(0x80040E7Fu);
// A SQLite file opened read-only has the journal of a save that was cut short
// beside it (a hot journal): only a connection that may write the file can
// roll it back, and until then nothing can be read. The stored data are
// intact; the journal holds what the interrupted save overwrote.
inline constexpr int32_t kErrHotJournal = static_cast<int32_t>(0x80040E80u);

// A read-only result held in memory. Field values are Null, a 32-bit or wider
// whole number (int32 when it fits, else double), a double or a text; dates
// come as text in the database form "YYYY-MM-DD HH:MM:SS".
class Recordset {
 public:
  virtual ~Recordset() = default;
  virtual bool Eof() const = 0;
  virtual void MoveNext() = 0;  // past the end: kErrInvalidCall
  virtual int32_t RecordCount() const = 0;
  virtual int FieldCount() const = 0;
  virtual std::string FieldName(int index) const = 0;
  // Current row's field by position (0-based) or by name without regard to
  // case. At the end: kErrInvalidCall ("no current record"); an unknown name or
  // position: kErrItemNotFound.
  virtual const platform::Variant& Field(int index) const = 0;
  virtual const platform::Variant& Field(std::string_view name) const = 0;
};

// What a connection may learn once of the account set's schema and then
// take as known for the rest of its life: each is something a save adds and
// nothing of this system takes away, so asking again on every save only
// costs a round trip.
enum class SchemaFact : unsigned {
  PeriodNumberIndex = 1U << 0,  // t_PeriodDate has its index on FPeriod
  JournalDigests = 1U << 1,     // t_PeriodJournal exists with its newest column
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Engine GetEngine() const = 0;
  virtual const Dialect& GetDialect() const = 0;

  // maxRows >= 0 reads no more rows than that from the engine; RecordCount is
  // then the number of rows read.
  virtual std::unique_ptr<Recordset> Query(std::string_view sql, const Params& params = {}, int maxRows = -1) = 0;
  // Runs one statement; answers the number of rows it changed.
  virtual int64_t Execute(std::string_view sql, const Params& params = {}) = 0;
  // Runs a statement whose answer the caller does not need, and `ifNoRow`
  // when the statement changed no row. Inside an open transaction an engine
  // with a server may send it together with the other deferred statements
  // before the next statement of this connection (at the latest COMMIT), in
  // one round trip; `ifNoRow` then runs after those, and a failure is
  // reported by that next statement, the transaction being lost as with any
  // failed statement. Elsewhere both run at once.
  virtual void ExecuteDeferred(std::string_view sql, const Params& params,
                               const std::optional<Statement>& ifNoRow = std::nullopt) {
    if (Execute(sql, params) == 0 && ifNoRow) Execute(ifNoRow->sql, ifNoRow->params);
  }
  // Runs every statement in one transaction: all or nothing. Inside an open
  // transaction (Begin) the statements join it.
  virtual void ExecuteBatch(const std::vector<Statement>& statements) = 0;

  // Explicit transactions; prefer the Transaction guard below.
  virtual void Begin() = 0;          // TransactionBehaviour::Write
  virtual void BeginReadOnly() = 0;  // TransactionBehaviour::ReadOnly
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;  // only when a transaction is still open
  virtual bool InTransaction() const = 0;

  // While a save requires its transaction (SaveScope), a statement that finds
  // none open fails instead of running on its own, so that nothing is written
  // outside the save after the engine ended the transaction by itself (SQLite
  // does on an I/O error or a full disk). The engines honour it; a connection
  // that joined a save runs in the save's transaction and has nothing to add.
  virtual void RequireTransaction(bool /*required*/) noexcept {}

  // True once the connection to the server broke (kErrConnectionLost); an
  // embedded engine never loses it.
  virtual bool Lost() const noexcept { return false; }

  // Whether this connection has already found `fact` true. Learn only what a
  // committed state showed, never what the open transaction made itself (a
  // rollback would take it back).
  bool Knows(SchemaFact fact) const noexcept { return (m_knownFacts & static_cast<unsigned>(fact)) != 0; }
  void Learn(SchemaFact fact) noexcept { m_knownFacts |= static_cast<unsigned>(fact); }

 private:
  unsigned m_knownFacts = 0;
};

// Rolls back in its destructor unless Commit was called; never throws there.
class Transaction {
 public:
  explicit Transaction(Connection& connection, TransactionBehaviour behaviour = TransactionBehaviour::Write)
      : m_connection(&connection) {
    if (behaviour == TransactionBehaviour::ReadOnly) {
      m_connection->BeginReadOnly();
    } else {
      m_connection->Begin();
    }
  }
  ~Transaction() {
    if (!m_done) m_connection->Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    m_connection->Commit();
    m_done = true;
  }

 private:
  Connection* m_connection;
  bool m_done = false;
};

// Opens a new connection from "Provider=SQLite;Data Source=PATH" or
// "Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...".
// Keys compare without regard to case; values may be braced. An unknown
// provider, a missing SQLite file (never created here), an empty name or
// ":memory:", or a refused login fails with a description that never contains
// the password.
std::unique_ptr<Connection> OpenConnection(std::string_view connectionString);

// The same for a reader that must not change the account set: SQLite opens the
// file read-only, PostgreSQL starts a session whose transactions are read-only,
// so every write fails on the engine's side. Never joins a save's transaction.
std::unique_ptr<Connection> OpenConnectionReadOnly(std::string_view connectionString);

// "SQLite" or "PostgreSQL", for reports and test names.
std::string EngineName(Engine engine);

}  // namespace ostrel::contracts
