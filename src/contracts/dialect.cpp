#include "contracts/dialect.h"

#include <cctype>

#include "contracts/dialects.h"
#include "platform/error.h"

namespace ostrel::contracts {

const Dialect& DialectFor(Engine engine) {
  switch (engine) {
    case Engine::SQLite:
      return SqliteDialect();
    case Engine::PostgreSQL:
      return PostgresDialect();
  }
  throw platform::Error(platform::kErrInvalidCall, "no dialect for this engine", "ostrel.Dialect");
}

// The column lists are spelled out so that the copy does not depend on the
// order in which the updater created the work table's columns.
std::vector<Statement> PortableReplacePeriods(int32_t startYear) {
  return {
      {"DELETE FROM t_PeriodDate", {}},
      {"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) "
       "SELECT FYear, FPeriod, FStartDate, FEndDate FROM PeriodDate",
       {}},
      {"DROP TABLE PeriodDate", {}},
      {"DELETE FROM t_PeriodDate WHERE FYear < ?", {startYear}},
  };
}

std::string ReduceFormula(std::string_view formula) {
  std::string reduced;
  for (char c : formula) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '*' || c == '+') {
      reduced += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return reduced;
}

}  // namespace ostrel::contracts
