// The dialects behind DialectFor, one source each.
#pragma once

#include <cstdint>
#include <vector>

#include "contracts/dialect.h"

namespace ostrel::contracts {

const Dialect& SqliteDialect();
const Dialect& PostgresDialect();
const Dialect& SqlServerDialect();

// The replacement of t_PeriodDate in the SQL both engines of this build share.
std::vector<Statement> PortableReplacePeriods(int32_t startYear);

}  // namespace ostrel::contracts
