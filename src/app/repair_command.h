#pragma once

#include "app/command_line.h"

namespace ostrel::app {

inline constexpr int kExitRepaired = 0;  // also: nothing to repair
inline constexpr int kExitRepairLeft = 1;
inline constexpr int kExitNotRepaired = 2;

// Repairs the period dates the neighbouring periods determine
// (periods/period_repair.h) and writes the report to standard output. The
// real run reads, writes and journals inside one contracts::SaveScope, the
// lock and transaction of the dialog's save, and reads again before COMMIT
// that it wrote exactly the plan and broke nothing; a dry run reads through
// the read-only opening of check and writes nothing. kExitRepaired,
// kExitRepairLeft when something is left undetermined (what was determined
// is repaired all the same, unless dry), kExitNotRepaired when the account
// set could not be read or written (the reason on standard error; nothing
// is written then). LaunchError for a usage error.
int RunRepair(const RepairOptions& options);

}  // namespace ostrel::app
