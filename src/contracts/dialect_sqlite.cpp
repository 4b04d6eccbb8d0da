#include <string>

#include "contracts/dialects.h"

namespace ostrel::contracts {

namespace {

class SqliteDialectImpl final : public Dialect {
 public:
  Engine GetEngine() const override { return Engine::SQLite; }

  std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const override {
    return PortableReplacePeriods(startYear);
  }

  std::string BalanceTableExistsQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'icbal'";
  }

  // SQLite has no DROP COLUMN IF EXISTS, so the table is inspected now. Only a
  // VIRTUAL generated column can be added to a table that holds rows; it is
  // computed on reading and its index stores the values.
  std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const override {
    std::vector<Statement> statements{{"DROP INDEX IF EXISTS idx_icbal_FCheck", {}}};
    const auto column =
        connection.Query("SELECT 1 FROM pragma_table_xinfo('ICBal') WHERE lower(name) = 'fcheck'", {}, 1);
    if (!column->Eof()) statements.push_back({"ALTER TABLE ICBal DROP COLUMN FCheck", {}});
    statements.push_back({"ALTER TABLE ICBal ADD COLUMN FCheck INTEGER GENERATED ALWAYS AS (FYear*" +
                              std::to_string(multiplier) + "+FPeriod) VIRTUAL",
                          {}});
    statements.push_back({"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}});
    return statements;
  }

  std::string DateColumnType() const override { return "DATETIME"; }

  std::string CreateWorkTable() const override {
    return "CREATE TABLE PeriodDate (FYear INTEGER NOT NULL, FPeriod INTEGER NOT NULL, FStartDate DATETIME, "
           "FEndDate DATETIME, PRIMARY KEY (FYear, FPeriod))";
  }

  std::string DropWorkTableIfExists() const override { return "DROP TABLE IF EXISTS PeriodDate"; }
};

}  // namespace

const Dialect& SqliteDialect() {
  static const SqliteDialectImpl dialect;
  return dialect;
}

}  // namespace ostrel::contracts
