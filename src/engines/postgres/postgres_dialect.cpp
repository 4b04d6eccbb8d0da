#include <string>

#include "contracts/dialects.h"

namespace ostrel::contracts {

namespace {

// The formula of ICBal's generated integer FCheck as stored, reduced to
// lower-case letters, digits and operators ("fyear*12+fperiod"); empty when
// there is no such column (or it is of another kind or type than the rebuild
// adds).
std::string StoredCheckFormula(Connection& connection) {
  auto rs = connection.Query(
      "SELECT pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attribute a "
      "JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
      "WHERE a.attrelid = to_regclass('icbal') AND a.attname = 'fcheck' AND NOT a.attisdropped "
      "AND a.attgenerated = 's' AND a.atttypid = 'pg_catalog.int4'::pg_catalog.regtype AND NOT a.attnotnull",
      {}, 1);
  if (rs->Eof() || rs->Field(0).IsNull()) return {};
  return ReduceFormula(rs->Field(0).ToText());
}

enum class CheckIndex { Missing, Different, Right };

// The index idx_icbal_FCheck that the search path finds. Right means what the
// rebuild creates: a plain, valid b-tree on ICBal (FCheck) alone, no
// predicate, no options; pg_get_indexdef spells out all of these.
CheckIndex StoredCheckIndex(Connection& connection) {
  auto rs = connection.Query(
      "SELECT CASE WHEN i.indrelid = to_regclass('icbal') AND i.indisvalid AND i.indisready AND i.indislive "
      "AND pg_catalog.pg_get_indexdef(i.indexrelid) = 'CREATE INDEX idx_icbal_fcheck ON ' || "
      "pg_catalog.quote_ident(n.nspname) || '.icbal USING btree (fcheck)' THEN 1 ELSE 0 END "
      "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "WHERE i.indexrelid = to_regclass('idx_icbal_fcheck')",
      {}, 1);
  if (rs->Eof()) return CheckIndex::Missing;
  return rs->Field(0).ToText() == "1" ? CheckIndex::Right : CheckIndex::Different;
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
  // that already has the wanted formula is therefore kept, and so is an index
  // that is what the rebuild creates; a missing or different index is made
  // again. Keeping them leaves the same table a rebuild would, without
  // computing and indexing every row again.
  std::vector<Statement> RebuildBalanceCheck(Connection& connection, int32_t multiplier) const override {
    if (StoredCheckFormula(connection) == "fyear*" + std::to_string(multiplier) + "+fperiod") {
      switch (StoredCheckIndex(connection)) {
        case CheckIndex::Right:
          return {};
        case CheckIndex::Missing:
          return {{"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}}};
        case CheckIndex::Different:
          return {{"DROP INDEX idx_icbal_FCheck", {}}, {"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}}};
      }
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

  std::string BalanceCheckIndexQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_index WHERE indexrelid = to_regclass('idx_icbal_fcheck') "
           "AND indrelid = to_regclass('icbal')";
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
