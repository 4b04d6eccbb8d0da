// The statements that differ by engine. The dialog and the host components ask
// the connection's dialect instead of writing engine-specific SQL themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/database.h"

namespace ostrel::contracts {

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
  // computed column and the index idx_icbal_FCheck on it, exactly as dropping
  // both and adding them again would. A column and an index that are already
  // what the rebuild makes are kept (no statement at all when both are), so a
  // save that does not change the period count does not recompute and index
  // every balance row; whatever is missing or differs is dropped and made
  // again. The table is inspected through `connection` now, so run the
  // statements as one batch on the same connection: the answer is only good
  // for the table as it stands.
  virtual std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const = 0;

  // The formula of ICBal's computed column FCheck as the database stores it,
  // reduced to lower-case letters, digits and the operators * and +
  // ("fyear*12+fperiod"); empty when ICBal or a computed FCheck is missing.
  virtual std::string BalanceCheckFormula(Connection& connection) const = 0;

  // A query that answers one row exactly when the index idx_icbal_FCheck is
  // on the table ICBal.
  virtual std::string BalanceCheckIndexQuery() const = 0;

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
