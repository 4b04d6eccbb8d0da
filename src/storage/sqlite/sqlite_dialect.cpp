#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The column definitions of a CREATE TABLE text, split at the commas between
// the outer parentheses (commas inside a definition's own parentheses stay).
std::vector<std::string_view> ColumnDefinitions(std::string_view sql) {
  std::vector<std::string_view> definitions;
  int depth = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '(') {
      if (++depth == 1) begin = i + 1;
    } else if (c == ')') {
      if (depth-- == 1) definitions.push_back(sql.substr(begin, i - begin));
    } else if (c == ',' && depth == 1) {
      definitions.push_back(sql.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return definitions;
}

// The expression of a definition "name type GENERATED ALWAYS AS (expr) ..." or
// "name AS (expr)" when its name is `column` (lower case); empty otherwise.
std::string GeneratedExpression(std::string_view definition, std::string_view column) {
  std::string lower;
  for (char c : definition) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t pos = lower.find_first_not_of(" \t\r\n\"[`");
  if (pos == std::string::npos || lower.compare(pos, column.size(), column) != 0) return {};
  const std::size_t after = pos + column.size();
  if (after < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[after])) || lower[after] == '_'))
    return {};
  for (std::size_t as = lower.find("as", after); as != std::string::npos; as = lower.find("as", as + 2)) {
    const bool wordBefore = std::isspace(static_cast<unsigned char>(lower[as - 1])) || lower[as - 1] == ')';
    std::size_t open = lower.find_first_not_of(" \t\r\n", as + 2);
    if (!wordBefore || open == std::string::npos || lower[open] != '(') continue;
    int depth = 0;
    for (std::size_t i = open; i < lower.size(); ++i) {
      if (lower[i] == '(') ++depth;
      if (lower[i] == ')' && --depth == 0) return ReduceFormula(lower.substr(open + 1, i - open - 1));
    }
    return {};
  }
  return {};
}

// The index as the rebuild creates it; SQLite keeps the statement's text in
// sqlite_master exactly as written.
constexpr const char* kCheckIndex = "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)";

// The column as the rebuild adds it. ADD COLUMN appends this text to the
// table's CREATE TABLE statement in sqlite_master, after a comma and before
// the closing parenthesis.
std::string CheckColumnDefinition(int32_t multiplier) {
  return "FCheck INTEGER GENERATED ALWAYS AS (FYear*" + std::to_string(multiplier) + "+FPeriod) VIRTUAL";
}

// The formula of ICBal's generated FCheck in the table's CREATE TABLE text,
// to which ALTER TABLE ADD COLUMN appends the column (SQLite keeps no
// expression catalogue); empty when there is none.
std::string FormulaOf(const std::string& tableSql) {
  for (std::string_view definition : ColumnDefinitions(tableSql)) {
    std::string formula = GeneratedExpression(definition, "fcheck");
    if (!formula.empty()) return formula;
  }
  return {};
}

struct CheckState {
  bool nameExists = false;    // a table or a view ICBal
  bool indexOnTable = false;  // an index of that name on ICBal
  std::string tableSql;
  bool tableExists = false;
  bool columnPresent = false;
  bool columnRight = false;   // the table's last column, defined exactly as the rebuild adds it
  bool indexPresent = false;  // an index of that name, on whichever table
  bool indexRight = false;    // on ICBal (FCheck) alone, plain, exactly as the rebuild creates it
};

// The column counts as right only when it is the table's last column, a
// virtual generated one (hidden 2), and the table's statement ends with the
// rebuild's definition: what a rebuild leaves, whatever the table held
// before, so keeping it gives the same schema as rebuilding it.
CheckState InspectCheck(Connection& connection, const std::string& columnDefinition) {
  const auto rs = connection.Query(
      "SELECT (SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'icbal'), "
      "EXISTS (SELECT 1 FROM pragma_table_xinfo('ICBal') WHERE lower(name) = 'fcheck'), "
      "(SELECT lower(name) = 'fcheck' AND hidden = 2 FROM pragma_table_xinfo('ICBal') ORDER BY cid DESC LIMIT 1), "
      "(SELECT sql FROM sqlite_master WHERE type = 'index' AND lower(name) = 'idx_icbal_fcheck'), "
      "EXISTS (SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = 'icbal'), "
      "EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = 'idx_icbal_fcheck' "
      "AND lower(tbl_name) = 'icbal')",
      {}, 1);
  CheckState state;
  state.tableExists = !rs->Field(0).IsNull();
  const std::string table = state.tableExists ? rs->Field(0).ToText() : std::string();
  state.tableSql = table;
  state.nameExists = rs->Field(4).ToText() == "1";
  state.indexOnTable = rs->Field(5).ToText() == "1";
  const std::string tail = ", " + columnDefinition + ")";
  state.columnPresent = rs->Field(1).ToText() == "1";
  state.columnRight = state.columnPresent && !rs->Field(2).IsNull() && rs->Field(2).ToText() == "1" &&
                      table.size() > tail.size() && table.compare(table.size() - tail.size(), tail.size(), tail) == 0;
  state.indexPresent = !rs->Field(3).IsNull();
  state.indexRight = !rs->Field(3).IsNull() && rs->Field(3).ToText() == kCheckIndex;
  return state;
}

class SqliteDialectImpl final : public Dialect {
 public:
  Engine GetEngine() const override { return Engine::SQLite; }

  // DATETIME: text in SQLite (no conversion applies to "YYYY-MM-DD ..."),
  // and the declared type by which the engine reads dates back alike.
  // INTEGER PRIMARY KEY is the rowid: each new row gets one above the
  // highest.
  const ColumnTypes& Types() const override {
    static const ColumnTypes types{"INTEGER", "DATETIME", "TEXT", "REAL", "INTEGER PRIMARY KEY"};
    return types;
  }

  // SQLite has no ADD COLUMN IF NOT EXISTS.
  std::string AddColumn(std::string_view table, std::string_view column, std::string_view type) const override {
    return "ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) + " " + std::string(type);
  }

  // BEGIN IMMEDIATE has taken the write lock, which serialises the saves.
  std::optional<Statement> SaveLockQuery(int) const override { return std::nullopt; }

  bool StoresOnlyUtf8Text() const override { return false; }

  std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const override {
    return PortableReplacePeriods(startYear);
  }

  // Only a VIRTUAL generated column can be added to a table that holds rows;
  // it is computed on reading and its index stores the values, so building
  // the index is what a rebuild costs (a full scan and sort of ICBal). A
  // column and an index that are already what the rebuild would write are
  // therefore kept; what is missing or differs is made again. SQLite has no
  // DROP COLUMN IF EXISTS, so the table is inspected now.
  std::vector<Statement> RebuildBalanceCheckInspecting(Connection& connection, int32_t multiplier,
                                                       BalanceCheckState& inspected) const override {
    const std::string column = CheckColumnDefinition(multiplier);
    const CheckState state = InspectCheck(connection, column);
    inspected = {state.nameExists, state.tableExists ? FormulaOf(state.tableSql) : std::string(), state.indexOnTable};
    std::vector<Statement> statements;
    if (!state.tableExists || (state.columnRight && state.indexRight)) return statements;
    if (state.indexPresent) statements.push_back({"DROP INDEX idx_icbal_FCheck", {}});
    if (!state.columnRight) {
      if (state.columnPresent) statements.push_back({"ALTER TABLE ICBal DROP COLUMN FCheck", {}});
      statements.push_back({"ALTER TABLE ICBal ADD COLUMN " + column, {}});
    }
    statements.push_back({std::string(kCheckIndex), {}});
    return statements;
  }

  std::string BalanceCheckFormula(Connection& connection) const override {
    const auto table =
        connection.Query("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'icbal'", {}, 1);
    if (table->Eof() || table->Field(0).IsNull()) return {};
    return FormulaOf(table->Field(0).ToText());
  }

  BalanceCheckState ReadBalanceCheck(Connection& connection) const override {
    const CheckState state = InspectCheck(connection, std::string());
    return {state.nameExists, state.tableExists ? FormulaOf(state.tableSql) : std::string(), state.indexOnTable};
  }

  std::string PeriodNumberIndexQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = 'idx_perioddate_fperiod' "
           "AND lower(tbl_name) = 't_perioddate'";
  }

  std::string BalanceCheckIndexQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = 'idx_icbal_fcheck' "
           "AND lower(tbl_name) = 'icbal'";
  }

  // DROP COLUMN takes the column out of the table's definition: no number
  // stays used.
  std::optional<ColumnNumbers> BalanceColumnNumbers(Connection&) const override { return std::nullopt; }

  std::string CreateWorkTable() const override {
    return "CREATE TABLE PeriodDate (FYear INTEGER NOT NULL, FPeriod INTEGER NOT NULL, FStartDate DATETIME, "
           "FEndDate DATETIME, PRIMARY KEY (FYear, FPeriod))";
  }

  std::string DropWorkTableIfExists() const override { return "DROP TABLE IF EXISTS PeriodDate"; }

 protected:
  std::string TableExistsQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = ?";
  }

  // table_xinfo: generated columns (ICBal's FCheck) included.
  std::string ColumnExistsQuery() const override { return "SELECT 1 FROM pragma_table_xinfo(?) WHERE lower(name) = ?"; }
};

}  // namespace

const Dialect& SqliteDialect() {
  static const SqliteDialectImpl dialect;
  return dialect;
}

}  // namespace ostrel::storage
