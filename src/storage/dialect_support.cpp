#include "storage/dialect_support.h"

#include <cctype>

namespace ostrel::storage {

// The column lists are spelled out so that the copy does not depend on the
// order in which the updater created the work table's columns.
std::vector<contracts::Statement> PortableReplacePeriods(int32_t startYear) {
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

}  // namespace ostrel::storage
