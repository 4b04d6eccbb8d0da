#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/dialects.h"

namespace ostrel::contracts {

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
  if (after < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[after])) || lower[after] == '_')) return {};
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

  // SQLite keeps no expression catalogue: the formula is read from the table's
  // CREATE TABLE text, to which ALTER TABLE ADD COLUMN appends the column.
  std::string BalanceCheckFormula(Connection& connection) const override {
    const auto table =
        connection.Query("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'icbal'", {}, 1);
    if (table->Eof() || table->Field(0).IsNull()) return {};
    const std::string sql = table->Field(0).ToText();
    for (std::string_view definition : ColumnDefinitions(sql)) {
      std::string formula = GeneratedExpression(definition, "fcheck");
      if (!formula.empty()) return formula;
    }
    return {};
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
