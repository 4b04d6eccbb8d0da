#include <string>

#include "contracts/dialects.h"

namespace ostrel::contracts {

namespace {

// The generation expression of ICBal's FCheck as PostgreSQL prints it
// ("((fyear * 12) + fperiod)"), reduced; empty when there is no such column.
std::string StoredCheckFormula(Connection& connection) {
  auto rs = connection.Query(
      "SELECT pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attribute a "
      "JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
      "WHERE a.attrelid = to_regclass('icbal') AND a.attname = 'fcheck' AND NOT a.attisdropped "
      "AND a.attgenerated = 's'",
      {}, 1);
  if (rs->Eof() || rs->Field(0).IsNull()) return {};
  return ReduceFormula(rs->Field(0).ToText());
}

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

  // PostgreSQL never gives back the number of a dropped column: dropping and
  // adding FCheck on every save would make ICBal hit the limit of 1600
  // columns after some 1600 saves, and every later save would fail. A column
  // that already has the wanted formula is therefore kept, and only its index
  // is made sure of.
  std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const override {
    if (StoredCheckFormula(connection) == "fyear*" + std::to_string(multiplier) + "+fperiod") {
      return {{"CREATE INDEX IF NOT EXISTS idx_icbal_FCheck ON ICBal (FCheck)", {}}};
    }
    return {
        {"DROP INDEX IF EXISTS idx_icbal_FCheck", {}},
        {"ALTER TABLE ICBal DROP COLUMN IF EXISTS FCheck", {}},
        {"ALTER TABLE ICBal ADD COLUMN FCheck integer GENERATED ALWAYS AS (FYear*" + std::to_string(multiplier) +
             "+FPeriod) STORED",
         {}},
        {"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}},
    };
  }

  std::string BalanceCheckFormula(Connection& connection) const override { return StoredCheckFormula(connection); }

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
