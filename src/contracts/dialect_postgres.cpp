#include <string>

#include "contracts/dialects.h"

namespace ostrel::contracts {

namespace {

class PostgresDialectImpl final : public Dialect {
 public:
  Engine GetEngine() const override { return Engine::PostgreSQL; }

  std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const override {
    return PortableReplacePeriods(startYear);
  }

  // to_regclass follows the search path, as an unqualified ICBal in the other
  // statements does.
  std::string BalanceTableExistsQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_class WHERE oid = to_regclass('icbal') AND relkind IN ('r', 'p')";
  }

  std::vector<Statement> RebuildBalanceCheck(Connection&, int32_t multiplier) const override {
    return {
        {"DROP INDEX IF EXISTS idx_icbal_FCheck", {}},
        {"ALTER TABLE ICBal DROP COLUMN IF EXISTS FCheck", {}},
        {"ALTER TABLE ICBal ADD COLUMN FCheck integer GENERATED ALWAYS AS (FYear*" + std::to_string(multiplier) +
             "+FPeriod) STORED",
         {}},
        {"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}},
    };
  }

  std::string DateColumnType() const override { return "timestamp"; }

  std::string CreateWorkTable() const override {
    return "CREATE TABLE PeriodDate (FYear integer NOT NULL, FPeriod integer NOT NULL, FStartDate timestamp, "
           "FEndDate timestamp, PRIMARY KEY (FYear, FPeriod))";
  }

  std::string DropWorkTableIfExists() const override { return "DROP TABLE IF EXISTS PeriodDate"; }
};

}  // namespace

const Dialect& PostgresDialect() {
  static const PostgresDialectImpl dialect;
  return dialect;
}

}  // namespace ostrel::contracts
