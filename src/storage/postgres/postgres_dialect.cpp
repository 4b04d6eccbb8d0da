#include <charconv>
#include <optional>
#include <string>

#include "contracts/dialect.h"
#include "storage/dialect_support.h"

namespace ostrel::storage {

using contracts::BalanceCheckState;
using contracts::ColumnNumbers;
using contracts::ColumnTypes;
using contracts::Connection;
using contracts::Dialect;
using contracts::Engine;
using contracts::Statement;

namespace {

// PostgreSQL never gives back the number of a dropped column, and a table
// holds at most 1600 of them: a check column that was dropped and added again
// on every change of the period count made ICBal unusable after some 1600
// changes. Before version 17 a generated column's expression cannot be
// changed in place either. FCheck is therefore a plain integer column that a
// row trigger fills with FYear * m + FPeriod (m written into the trigger's
// function), and a validated CHECK constraint holds every row to the same
// formula, so that no value can differ, as with a generated column. A new m
// replaces the function, and one ALTER TABLE recomputes the column in place
// (ALTER COLUMN ... TYPE ... USING rewrites the table and its indexes under
// the same column number) and replaces the constraint, checked during that
// rewrite. A generated FCheck, as older builds left it, is still read as the
// check column and becomes the kept form on the next rebuild without a new
// column number (DROP EXPRESSION keeps the column and its values).

constexpr const char* kFunctionName = "icbal_fcheck";
// BEFORE row triggers run in the order of their names, and a generated column
// is computed after all of them: the name sorts after the names a host's own
// triggers usually have, so that the value follows their changes of FYear and
// FPeriod.
constexpr const char* kTriggerName = "zz_icbal_fcheck";
constexpr const char* kConstraintName = "ck_icbal_fcheck";
constexpr const char* kCheckIndex = "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)";
// The lock timeout for the transaction, then the advisory lock that
// serialises the saves of one database, in one round trip (the materialised
// CTE runs first). The lock's first key keeps saves from colliding with other
// users of advisory locks on the same database.
constexpr const char* kTimeoutAndAdvisoryLock =
    "WITH timeout AS MATERIALIZED (SELECT set_config('lock_timeout', ?, true)) "
    "SELECT pg_advisory_xact_lock(1868919156, hashtext(current_database())) FROM timeout";
// A table holds at most this many column numbers, dropped columns included.
constexpr int32_t kColumnNumberLimit = 1600;

// The trigger function's body for the multiplier m, exactly as it is stored
// (pg_proc.prosrc keeps the text between the dollar quotes).
std::string FunctionBody(int32_t multiplier) {
  return "BEGIN NEW.FCheck := NEW.FYear * " + std::to_string(multiplier) + " + NEW.FPeriod; RETURN NEW; END";
}

// The multiplier of a body FunctionBody wrote; nullopt for any other text.
std::optional<int32_t> MultiplierOfBody(const std::string& body) {
  const std::string prefix = "BEGIN NEW.FCheck := NEW.FYear * ";
  if (body.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int32_t multiplier = 0;
  const char* first = body.data() + prefix.size();
  const auto [end, error] = std::from_chars(first, body.data() + body.size(), multiplier);
  if (error != std::errc() || end == first) return std::nullopt;
  if (FunctionBody(multiplier) != body) return std::nullopt;
  return multiplier;
}

std::string Formula(int32_t multiplier) {
  return "fyear*" + std::to_string(multiplier) + "+fperiod";
}

// The multiplier of a reduced text that is `prefix` followed by
// Formula(m); nullopt for any other text.
std::optional<int32_t> MultiplierOfFormula(const std::string& reduced, const std::string& prefix) {
  const std::string head = prefix + "fyear*";
  const std::string suffix = "+fperiod";
  if (reduced.size() <= head.size() + suffix.size() || reduced.compare(0, head.size(), head) != 0 ||
      reduced.compare(reduced.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  int32_t multiplier = 0;
  const char* first = reduced.data() + head.size();
  const char* last = reduced.data() + reduced.size() - suffix.size();
  const auto [end, error] = std::from_chars(first, last, multiplier);
  if (error != std::errc() || end != last || prefix + Formula(multiplier) != reduced) return std::nullopt;
  return multiplier;
}

// The constraint as the rebuild adds it; PostgreSQL stores it as
// NOT (fcheck IS DISTINCT FROM ((fyear * m) + fperiod)).
std::string ConstraintCheck(int32_t multiplier) {
  return "CHECK (FCheck IS NOT DISTINCT FROM FYear*" + std::to_string(multiplier) + "+FPeriod)";
}
constexpr const char* kStoredConstraintPrefix = "notfcheckisdistinctfrom";

enum class Shape { Missing, Different, Right };

Shape ShapeOf(const platform::Variant& field) {
  const std::string text = field.IsNull() ? std::string() : field.ToText();
  return text == "2" ? Shape::Right : text == "1" ? Shape::Different : Shape::Missing;
}

// Everything the rebuild and the readers need to know about ICBal's check,
// from one catalogue query.
struct CheckState {
  bool nameExists = false;    // a relation ICBal a query can read rows from
  bool indexOnTable = false;  // idx_icbal_fcheck on ICBal, whatever its shape
  bool tableExists = false;   // ICBal is a table (partitioned or not)
  std::string schema;         // ICBal's schema, quoted as an identifier
  bool columnPresent = false;
  bool generated = false;
  bool integer = false;  // of type integer (int4)
  bool notNull = false;
  std::string generatedFormula;          // reduced; empty unless generated
  std::optional<std::string> body;       // the trigger function's body, when it is a plain PL/pgSQL one
  Shape trigger = Shape::Missing;        // Right: BEFORE INSERT OR UPDATE, per row, no condition, always enabled
  std::optional<int32_t> constraintFor;  // the multiplier of a validated constraint of the rebuild's form
  Shape index = Shape::Missing;          // Right: a plain, valid b-tree on ICBal (FCheck) alone
  int32_t lastColumnNumber = 0;          // dropped columns included

  // The multiplier whose values every row is sure to hold, and every row
  // written later will: a generated column's, or the kept form's when its
  // trigger, its function and its constraint agree.
  std::optional<int32_t> KeptMultiplier() const {
    if (!columnPresent || !integer || notNull) return std::nullopt;
    if (generated) return MultiplierOfFormula(generatedFormula, "");
    if (trigger != Shape::Right || !body || !constraintFor) return std::nullopt;
    if (MultiplierOfBody(*body) != constraintFor) return std::nullopt;
    return constraintFor;
  }
};

// The index counts as the rebuild's when it is a valid b-tree on ICBal's
// FCheck alone, ascending, with the default operator class, no predicate,
// no expression and no options (what pg_get_indexdef would spell out, without
// its cost); to_regclass and to_regprocedure follow the search path as the
// unqualified names in the statements do. The trigger's type 23 is ROW (1) |
// BEFORE (2) | INSERT (4) | UPDATE (16).
constexpr const char* kInspect =
    "SELECT pg_catalog.quote_ident(n.nspname), "
    "CASE WHEN a.attnum IS NULL THEN 0 ELSE 1 END, "
    "CASE WHEN a.attgenerated = 's' THEN 1 ELSE 0 END, "
    "CASE WHEN a.atttypid = 'pg_catalog.int4'::pg_catalog.regtype THEN 1 ELSE 0 END, "
    "CASE WHEN a.attnotnull THEN 1 ELSE 0 END, "
    "CASE WHEN a.attgenerated = 's' THEN pg_catalog.pg_get_expr(d.adbin, d.adrelid) END, "
    "(SELECT p.prosrc FROM pg_catalog.pg_proc p WHERE p.oid = f.oid "
    "AND p.prorettype = 'pg_catalog.trigger'::pg_catalog.regtype AND NOT p.prosecdef AND p.proconfig IS NULL "
    "AND p.prolang = (SELECT l.oid FROM pg_catalog.pg_language l WHERE l.lanname = 'plpgsql')), "
    "(SELECT CASE WHEN t.tgtype = 23 AND t.tgenabled = 'A' AND t.tgfoid = f.oid AND t.tgnargs = 0 "
    "AND t.tgqual IS NULL AND NOT t.tgisinternal AND t.tgconstraint = 0 "
    "AND pg_catalog.cardinality(t.tgattr::pg_catalog.int2[]) = 0 THEN 2 ELSE 1 END "
    "FROM pg_catalog.pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = 'zz_icbal_fcheck'), "
    "(SELECT pg_catalog.pg_get_expr(k.conbin, k.conrelid) FROM pg_catalog.pg_constraint k "
    "WHERE k.conrelid = c.oid AND k.conname = 'ck_icbal_fcheck' AND k.contype = 'c' AND k.convalidated), "
    "(SELECT CASE WHEN i.indrelid = c.oid AND i.indisvalid AND i.indisready AND i.indislive AND i.indnatts = 1 "
    "AND NOT i.indisunique AND NOT i.indisexclusion AND i.indpred IS NULL AND i.indexprs IS NULL "
    "AND i.indkey[0] = a.attnum AND i.indoption[0] = 0 AND x.reloptions IS NULL "
    "AND x.relam = (SELECT m.oid FROM pg_catalog.pg_am m WHERE m.amname = 'btree') "
    "AND i.indclass[0] = (SELECT o.oid FROM pg_catalog.pg_opclass o WHERE o.opcdefault AND o.opcmethod = x.relam "
    "AND o.opcintype = a.atttypid) THEN 2 ELSE 1 END "
    "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class x ON x.oid = i.indexrelid "
    "WHERE i.indexrelid = pg_catalog.to_regclass('idx_icbal_fcheck')), "
    "(SELECT pg_catalog.max(b.attnum) FROM pg_catalog.pg_attribute b WHERE b.attrelid = c.oid AND b.attnum > 0), "
    "CASE WHEN c.relkind IN ('r', 'p') THEN 1 ELSE 0 END, "
    "CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_index j "
    "WHERE j.indexrelid = pg_catalog.to_regclass('idx_icbal_fcheck') AND j.indrelid = c.oid) THEN 1 ELSE 0 END "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attname = 'fcheck' AND a.attnum > 0 "
    "AND NOT a.attisdropped "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "CROSS JOIN LATERAL (SELECT pg_catalog.to_regprocedure(pg_catalog.quote_ident(n.nspname) || "
    "'.icbal_fcheck()') AS oid) f "
    "WHERE c.oid = pg_catalog.to_regclass('icbal') AND c.relkind IN ('r', 'p', 'v', 'm', 'f')";

CheckState Inspect(Connection& connection) {
  const auto rs = connection.Query(kInspect, {}, 1);
  CheckState state;
  if (rs->Eof()) return state;
  const auto flag = [&rs](int i) { return !rs->Field(i).IsNull() && rs->Field(i).ToText() == "1"; };
  state.nameExists = true;
  state.tableExists = flag(11);
  state.indexOnTable = flag(12);
  state.schema = rs->Field(0).ToText();
  state.columnPresent = flag(1);
  state.generated = flag(2);
  state.integer = flag(3);
  state.notNull = flag(4);
  if (!rs->Field(5).IsNull()) state.generatedFormula = ReduceFormula(rs->Field(5).ToText());
  if (!rs->Field(6).IsNull()) state.body = rs->Field(6).ToText();
  state.trigger = ShapeOf(rs->Field(7));
  if (!rs->Field(8).IsNull()) {
    state.constraintFor = MultiplierOfFormula(ReduceFormula(rs->Field(8).ToText()), kStoredConstraintPrefix);
  }
  state.index = ShapeOf(rs->Field(9));
  if (!rs->Field(10).IsNull()) state.lastColumnNumber = static_cast<int32_t>(rs->Field(10).ToDouble());
  return state;
}

// The formula the check column holds every row to, reduced; empty when there
// is none.
std::string FormulaOf(const CheckState& state) {
  if (state.generated) {
    // As older builds left it: the stored expression, whatever it is, when
    // the column is of the kind and type the rebuild makes.
    return state.integer && !state.notNull ? state.generatedFormula : std::string();
  }
  const std::optional<int32_t> kept = state.KeptMultiplier();
  return kept ? Formula(*kept) : std::string();
}

class PostgresDialectImpl final : public Dialect {
 public:
  Engine GetEngine() const override { return Engine::PostgreSQL; }

  // The identity column counts on from the highest id the sequence gave.
  const ColumnTypes& Types() const override {
    static const ColumnTypes types{"integer", "timestamp", "text", "numeric(19,4)",
                                   "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"};
    return types;
  }

  std::string AddColumn(std::string_view table, std::string_view column, std::string_view type) const override {
    return "ALTER TABLE " + std::string(table) + " ADD COLUMN IF NOT EXISTS " + std::string(column) + " " +
           std::string(type);
  }

  std::optional<Statement> SaveLockQuery(int lockTimeoutMs) const override {
    return Statement{kTimeoutAndAdvisoryLock, {std::to_string(lockTimeoutMs) + "ms"}};
  }

  bool StoresOnlyUtf8Text() const override { return true; }

  std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const override {
    return PortableReplacePeriods(startYear);
  }

  // Whatever is already what the rebuild makes is kept: a save with the
  // period count unchanged sends nothing, and a change of it replaces the
  // function and recomputes the column, neither of which takes a column
  // number. Only a missing column is added.
  std::vector<Statement> RebuildBalanceCheckInspecting(Connection& connection, int32_t multiplier,
                                                       BalanceCheckState& inspected) const override {
    const CheckState state = Inspect(connection);
    inspected = {state.nameExists, FormulaOf(state), state.indexOnTable};
    if (!state.tableExists) return {};
    const std::optional<int32_t> kept = state.KeptMultiplier();
    const bool functionRight = state.body == FunctionBody(multiplier);
    const bool valuesRight = kept == multiplier;
    const bool constraintRight = state.constraintFor == multiplier;
    std::vector<Statement> statements;
    if (valuesRight && !state.generated && state.index == Shape::Right) return statements;

    // An index that is not the rebuild's goes first, so that a recomputation
    // below does not rebuild it in vain.
    if (state.index == Shape::Different) statements.push_back({"DROP INDEX idx_icbal_FCheck", {}});
    if (!state.columnPresent) {
      statements.push_back({"ALTER TABLE ICBal ADD COLUMN FCheck integer", {}});
    } else {
      if (state.generated) statements.push_back({"ALTER TABLE ICBal ALTER COLUMN FCheck DROP EXPRESSION", {}});
      if (state.notNull) statements.push_back({"ALTER TABLE ICBal ALTER COLUMN FCheck DROP NOT NULL", {}});
    }
    const std::string function = state.schema + "." + kFunctionName + "()";
    if (!functionRight) {
      statements.push_back({"CREATE OR REPLACE FUNCTION " + function + " RETURNS trigger LANGUAGE plpgsql AS $ostrel$" +
                                FunctionBody(multiplier) + "$ostrel$",
                            {}});
    }
    if (state.trigger != Shape::Right) {
      statements.push_back({std::string("DROP TRIGGER IF EXISTS ") + kTriggerName + " ON ICBal", {}});
      statements.push_back({std::string("CREATE TRIGGER ") + kTriggerName +
                                " BEFORE INSERT OR UPDATE ON ICBal FOR EACH ROW EXECUTE FUNCTION " + function,
                            {}});
      // Also in sessions that replicate (session_replication_role), as a
      // generated column would be.
      statements.push_back({std::string("ALTER TABLE ICBal ENABLE ALWAYS TRIGGER ") + kTriggerName, {}});
    }
    if (!valuesRight || !constraintRight) {
      // The recomputation rewrites every row and every index of ICBal in
      // place (the column keeps its number) and checks the new constraint
      // on the way; values that are already right only need the check.
      std::string alter = std::string("ALTER TABLE ICBal DROP CONSTRAINT IF EXISTS ") + kConstraintName + ", ";
      if (!valuesRight)
        alter += "ALTER COLUMN FCheck TYPE integer USING FYear*" + std::to_string(multiplier) + "+FPeriod, ";
      alter += std::string("ADD CONSTRAINT ") + kConstraintName + " " + ConstraintCheck(multiplier);
      statements.push_back({alter, {}});
    }
    if (state.index != Shape::Right) statements.push_back({kCheckIndex, {}});
    return statements;
  }

  std::string BalanceCheckFormula(Connection& connection) const override { return FormulaOf(Inspect(connection)); }

  BalanceCheckState ReadBalanceCheck(Connection& connection) const override {
    const CheckState state = Inspect(connection);
    return {state.nameExists, FormulaOf(state), state.indexOnTable};
  }

  std::optional<ColumnNumbers> BalanceColumnNumbers(Connection& connection) const override {
    const CheckState state = Inspect(connection);
    if (!state.tableExists) return std::nullopt;
    return ColumnNumbers{state.lastColumnNumber, kColumnNumberLimit};
  }

  std::string PeriodNumberIndexQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_index WHERE indexrelid = to_regclass('idx_perioddate_fperiod') "
           "AND indrelid = to_regclass('t_perioddate')";
  }

  std::string BalanceCheckIndexQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_index WHERE indexrelid = to_regclass('idx_icbal_fcheck') "
           "AND indrelid = to_regclass('icbal')";
  }

  std::string CreateWorkTable() const override {
    return "CREATE TABLE PeriodDate (FYear integer NOT NULL, FPeriod integer NOT NULL, FStartDate timestamp, "
           "FEndDate timestamp, PRIMARY KEY (FYear, FPeriod))";
  }

  std::string DropWorkTableIfExists() const override { return "DROP TABLE IF EXISTS PeriodDate"; }

 protected:
  // to_regclass follows the search path, as an unqualified name in the
  // other statements does, and folds the name's case as they do.
  std::string TableExistsQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_class WHERE oid = pg_catalog.to_regclass(?) "
           "AND relkind IN ('r', 'p', 'v', 'm', 'f')";
  }

  std::string ColumnExistsQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_attribute WHERE attrelid = pg_catalog.to_regclass(?) AND attname = ? "
           "AND attnum > 0 AND NOT attisdropped";
  }
};

}  // namespace

const Dialect& PostgresDialect() {
  static const PostgresDialectImpl dialect;
  return dialect;
}

}  // namespace ostrel::storage
