// The statements that differ by engine. The dialog and the host components ask
// the connection's dialect instead of writing engine-specific SQL themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/database.h"

namespace ostrel::contracts {

// How many of a table's column numbers are taken (dropped columns included)
// against how many the engine allows.
struct ColumnNumbers {
  int32_t used = 0;
  int32_t limit = 0;
};

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual Engine GetEngine() const = 0;

  // The batch that replaces t_PeriodDate by the rows of the work table
  // PeriodDate, drops the work table and deletes the years before startYear.
  virtual std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const = 0;

  // A query that answers one row exactly when the table ICBal exists.
  virtual std::string BalanceTableExistsQuery() const = 0;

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
  // connection: the answer is only good for the table as it stands.
  virtual std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const = 0;

  // The formula by which the database computes ICBal's FCheck, reduced to
  // lower-case letters, digits and the operators * and +
  // ("fyear*12+fperiod"); empty when ICBal or a computed FCheck is missing.
  virtual std::string BalanceCheckFormula(Connection& connection) const = 0;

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

  // Column type of the work table's two date columns.
  virtual std::string DateColumnType() const = 0;

  // CREATE TABLE statement of the work table PeriodDate.
  virtual std::string CreateWorkTable() const = 0;
  // Drops the work table when it exists (no failure when it does not).
  virtual std::string DropWorkTableIfExists() const = 0;
};

// The dialect of an engine; lives for the whole process.
const Dialect& DialectFor(Engine engine);

}  // namespace ostrel::contracts
