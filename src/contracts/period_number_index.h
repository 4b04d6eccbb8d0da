// The index on t_PeriodDate's period numbers. A save asks whether any stored
// year has a period 13 (the check column's multiplier follows it); without
// this index that question is a pass over the whole table, so the cost of
// every save, even one that changes nothing, grew with the stored years. New
// account sets are made with it; an older one gets it from its first save.
#pragma once

#include "contracts/database.h"

namespace ostrel::contracts {

// The statement that makes the index (the account schema runs it too).
inline constexpr const char* kCreatePeriodNumberIndex = "CREATE INDEX idx_perioddate_FPeriod ON t_PeriodDate (FPeriod)";

// Inside a save's transaction, with its lock held: makes the index when the
// account set has none, in a savepoint of its own. Where it cannot be made
// (a PostgreSQL user who does not own the table) the save goes on without
// it, as before, and the next save tries again. A failure of the question
// itself passes on, like any failed statement of the save.
void AddPeriodNumberIndexIfMissing(Connection& connection);

}  // namespace ostrel::contracts
