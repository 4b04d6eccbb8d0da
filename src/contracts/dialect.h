// Everything that differs by engine: statements, column types, catalogue
// queries and what an engine refuses to store. Every other source asks the
// connection's dialect instead of branching on the engine itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/database.h"

namespace ostrel::contracts {

// How many of a table's column numbers are taken (dropped columns included)
// against how many the engine allows.
struct ColumnNumbers {
  int32_t used = 0;
  int32_t limit = 0;
};

// The column types the account set's tables are made of.
struct ColumnTypes {
  std::string integer;  // a 32-bit whole number
  std::string date;     // a date and time, read back in the database form
  std::string text;
  std::string amount;  // a money amount
  // A whole-number primary key each new row gets one above the highest
  // (the whole column definition after the column's name).
  std::string rowIdKey;
};

struct BalanceCheckState {
  bool tableExists = false;
  std::string formula;  // empty when ICBal or a computed FCheck is missing
  bool indexExists = false;
};

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual Engine GetEngine() const = 0;

  virtual const ColumnTypes& Types() const = 0;

  // Whether a table exists, by the one rule every caller follows: a name a
  // query can read rows from (a table, a partitioned table or a view), found
  // as an unqualified name in a statement would be (PostgreSQL: through the
  // search path), without regard to case. lowerName is in lower case.
  bool TableExists(Connection& connection, std::string_view lowerName) const;
  // Whether the table has the column (both names in lower case); false when
  // the table is missing.
  bool ColumnExists(Connection& connection, std::string_view lowerTable, std::string_view lowerColumn) const;
  // ALTER TABLE adding the column; it adds nothing where the column exists
  // when the engine can say so, so ask ColumnExists first.
  virtual std::string AddColumn(std::string_view table, std::string_view column, std::string_view type) const = 0;

  // The query a save runs first in its transaction to hold the account
  // set's save lock, waiting at most lockTimeoutMs for it and for every
  // later lock of the transaction; nullopt where Begin already takes it
  // (SQLite's write lock, within its busy timeout).
  virtual std::optional<Statement> SaveLockQuery(int lockTimeoutMs) const = 0;

  // Whether every text stored must be valid UTF-8 (a PostgreSQL database in
  // UTF-8 refuses the others).
  virtual bool StoresOnlyUtf8Text() const = 0;

  // The batch that replaces t_PeriodDate by the rows of the work table
  // PeriodDate, drops the work table and deletes the years before startYear.
  virtual std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const = 0;

  // Statements that leave ICBal with FCheck = FYear * multiplier + FPeriod as a
  // column the database computes for every row written, and the index
  // idx_icbal_FCheck on it, exactly as making both from nothing would. A
  // column and an index that are already what the rebuild makes are kept (no
  // statement at all when both are), so a save that does not change the
  // period count does not recompute and index every balance row; whatever is
  // missing or differs is made again. How the column is computed is the
  // engine's (SQLite: a generated column; PostgreSQL: a column kept by a
  // trigger, which a new multiplier recomputes in place, because PostgreSQL
  // never gives back the number of a dropped column). The table is inspected
  // through `connection` now, so run the statements as one batch on the same
  // connection: the answer is only good for the table as it stands. No
  // statement at all when there is no table ICBal, a view of that name
  // included (one inspection answers both, so a save asks the catalogue
  // once).
  std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const {
    BalanceCheckState inspected;
    return RebuildBalanceCheckInspecting(connection, multiplier, inspected);
  }
  // The same, with ICBal's check as the inspection found it (what
  // ReadBalanceCheck answers) left in `inspected`: when no statement is
  // needed, that is also the check as the rebuild leaves it, and a reader
  // later in the same transaction need not ask the catalogue again.
  virtual std::vector<Statement> RebuildBalanceCheckInspecting(Connection& connection, int32_t multiplier,
                                                               BalanceCheckState& inspected) const = 0;

  // The formula by which the database computes ICBal's FCheck, reduced to
  // lower-case letters, digits and the operators * and +
  // ("fyear*12+fperiod"); empty when ICBal or a computed FCheck is missing.
  virtual std::string BalanceCheckFormula(Connection& connection) const = 0;

  // ICBal's check as a reader of the account set judges it, from one
  // catalogue query: whether ICBal exists (by TableExists's rule), the
  // formula (as BalanceCheckFormula) and whether idx_icbal_FCheck is on it
  // (as BalanceCheckIndexQuery).
  virtual BalanceCheckState ReadBalanceCheck(Connection& connection) const = 0;

  // A query that answers one row exactly when the index idx_icbal_FCheck is
  // on the table ICBal.
  virtual std::string BalanceCheckIndexQuery() const = 0;

  // A query that answers one row exactly when the index
  // idx_perioddate_FPeriod (contracts/period_number_index.h) is on
  // t_PeriodDate.
  virtual std::string PeriodNumberIndexQuery() const = 0;

  // ICBal's column numbers, on an engine that never gives back a dropped
  // column's number (PostgreSQL); nullopt on the others and when ICBal is
  // missing.
  virtual std::optional<ColumnNumbers> BalanceColumnNumbers(Connection& connection) const = 0;

  // CREATE TABLE statement of the work table PeriodDate.
  virtual std::string CreateWorkTable() const = 0;
  // Drops the work table when it exists (no failure when it does not).
  virtual std::string DropWorkTableIfExists() const = 0;

 protected:
  // Queries answering a row exactly when TableExists (one parameter, the
  // table's name in lower case) or ColumnExists (two: the table's and the
  // column's) answers true.
  virtual std::string TableExistsQuery() const = 0;
  virtual std::string ColumnExistsQuery() const = 0;
};

// The dialect of an engine; lives for the whole process.
const Dialect& DialectFor(Engine engine);

}  // namespace ostrel::contracts
