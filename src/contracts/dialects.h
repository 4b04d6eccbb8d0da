// The dialects behind DialectFor, one source each in its engine's folder
// (src/storage/sqlite, src/storage/postgres), built into this library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/dialect.h"

namespace ostrel::contracts {

const Dialect& SqliteDialect();
const Dialect& PostgresDialect();

// The replacement of t_PeriodDate in the SQL both engines of this build share.
std::vector<Statement> PortableReplacePeriods(int32_t startYear);

// A formula reduced to lower-case letters, digits and the operators * and +:
// "((fyear * 12) + fperiod)" and "([FYear]*(12)+[FPeriod])" both give
// "fyear*12+fperiod".
std::string ReduceFormula(std::string_view formula);

}  // namespace ostrel::contracts
