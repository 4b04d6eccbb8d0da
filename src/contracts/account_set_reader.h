// What the invariants checker (periods/invariants.h) judges, as the snapshot
// reader (contracts/account_snapshot.h) finds it on any engine: the rows of
// t_PeriodDate, the ledger's profile entries and ICBal's check formula and
// index, typed as periods::AccountSetState.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "contracts/account_snapshot.h"
#include "contracts/database.h"
#include "periods/account_set_state.h"

namespace ostrel::contracts {

// Every row of t_PeriodDate. Missing tables fail as any query does
// (kErrTableMissing), except ICBal, whose absence is part of the state.
periods::AccountSetState ReadAccountSetState(Connection& connection);

// What a save can change, and no more: the rows of `years`, of the start year
// the ledger names and of each one's stored neighbours (the nearest stored
// year below and above), and whether any stored row has period number 13; the
// profile entries and ICBal as above. The statements do not grow with the
// stored years.
// `period13Stored`, when given, is whether a period 13 is stored as the caller
// has just read it in the same transaction: the probe is then left out.
periods::AccountSetState ReadAccountSetState(Connection& connection, const std::vector<int32_t>& years,
                                             std::optional<bool> period13Stored = std::nullopt);

// The request behind the bounded read above, for a reader that adds to it
// (the save's gate): the years, the ledger's start year and their stored
// neighbours, the ledger, ICBal and the period-13 probe unless known.
SnapshotRequest JudgedYearsRequest(const std::vector<int32_t>& years, std::optional<bool> period13Stored);

// The checker's reading of a snapshot: years and period numbers that are
// whole numbers, dates that are dates (or texts that are one), the ledger and
// ICBal as read.
periods::AccountSetState CheckedStateOf(const AccountSnapshot& snapshot);

}  // namespace ostrel::contracts
