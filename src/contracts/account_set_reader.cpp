#include "contracts/account_set_reader.h"

#include "platform/date.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace ostrel::contracts {

periods::AccountSetState CheckedStateOf(const AccountSnapshot& snapshot) {
  periods::AccountSetState state;
  state.periods.reserve(snapshot.periods.size());
  for (const SnapshotPeriod& row : snapshot.periods) {
    state.periods.push_back(periods::StoredPeriod{StoredWholeNumber(row.year), StoredWholeNumber(row.period),
                                                  platform::TryDateOfValue(row.start),
                                                  platform::TryDateOfValue(row.end)});
  }
  state.ledger = snapshot.ledger;
  state.balance = snapshot.balance;
  state.period13Stored = snapshot.period13Stored;
  return state;
}

periods::AccountSetState ReadAccountSetState(Connection& connection) {
  SnapshotRequest request;
  request.allPeriods = true;
  request.ledgerAndBalance = true;
  return CheckedStateOf(ReadSnapshot(connection, request));
}

SnapshotRequest JudgedYearsRequest(const std::vector<int32_t>& years, std::optional<bool> period13Stored) {
  SnapshotRequest request;
  request.years = years;
  // Rule 3 judges the start year the ledger names: it is always read.
  request.startYearAndNeighbours = true;
  request.ledgerAndBalance = true;
  request.period13 = true;
  request.period13Known = period13Stored;
  return request;
}

periods::AccountSetState ReadAccountSetState(Connection& connection, const std::vector<int32_t>& years,
                                             std::optional<bool> period13Stored) {
  return CheckedStateOf(ReadSnapshot(connection, JudgedYearsRequest(years, period13Stored)));
}

}  // namespace ostrel::contracts
