// Reads what the invariants checker (periods/invariants.h) judges from an
// account set on any engine: every row of t_PeriodDate, the ledger's profile
// entries and ICBal's check formula, as found.
#pragma once

#include "contracts/database.h"
#include "periods/account_set_state.h"

namespace ostrel::contracts {

// Missing tables fail as any query does (kErrTableMissing), except ICBal,
// whose absence is part of the state.
periods::AccountSetState ReadAccountSetState(Connection& connection);

}  // namespace ostrel::contracts
