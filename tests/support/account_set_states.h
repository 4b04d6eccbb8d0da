// Account sets as typed data, for tests of the rules that need no database:
// the same account set ConsistentAccountSet (account_sets.h) writes.
#pragma once

#include <cstdint>
#include <vector>

#include "periods/account_set_state.h"

namespace ostrel::testing {

// The twelve periods of a year in calendar months, the 1st to the last day.
std::vector<periods::StoredPeriod> CalendarYearPeriods(int32_t year);

// The years in calendar months, the ledger open from the first year's
// period 1 and ICBal's FCheck with 12: an account set the invariants checker
// finds nothing in.
periods::AccountSetState ConsistentState(const std::vector<int32_t>& years = {2009, 2010});

}  // namespace ostrel::testing
