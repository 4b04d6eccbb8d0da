// What an account set holds, in a form two states can be compared by: the
// period, profile and ICBal rows in full (every column, the check column
// included), and the schema text (tables, columns, indexes). Plus the
// invariants every state between saves must keep.
#pragma once

#include <string>
#include <vector>

#include "contracts/database.h"

namespace ostrel::testing {

struct AccountSnapshot {
  std::string periods;
  std::string profile;
  std::string balance;
  std::string schema;
  int64_t periodRows = 0;
  int64_t profileRows = 0;
  int64_t balanceRows = 0;
  // The save journal: every entry, oldest first, without its id and time,
  // which no two runs share. Not part of ==, since a save that changes
  // nothing still adds an entry; the tests compare it themselves.
  std::string journal;
  int64_t journalEntries = 0;

  bool operator==(const AccountSnapshot& other) const {
    return periods == other.periods && profile == other.profile && balance == other.balance && schema == other.schema;
  }
  // The parts that differ from `other`, for a failure message.
  std::string Difference(const AccountSnapshot& other) const;
};

// How ICBal enters a snapshot: every row as text (a difference names the
// first row that differs), or, for tables of hundreds of thousands of rows
// read after every round of a test, a checksum the engine computes over
// every column of every row, each row's values mixed with its key, so that a
// changed, lost, added or moved value changes it (counts and plain sums
// would miss values moved between rows).
enum class BalanceDetail { Rows, Checksum };

AccountSnapshot TakeSnapshot(contracts::Connection& connection, BalanceDetail detail = BalanceDetail::Rows);

// Problems of the state: a failed integrity check (SQLite), FCheck rows off
// the formula FYear * multiplier + FPeriod, a check index that is missing or
// not on ICBal (FCheck) alone, a leftover work table. Empty when there are none.
std::vector<std::string> CheckInvariants(contracts::Connection& connection, int multiplier);

// The findings of the account set's invariants checker (periods/invariants.h:
// each year's periods, periods across years, the ledger's entries against the
// start year, the check column's formula), one line each.
std::vector<std::string> AccountSetFindings(contracts::Connection& connection);

// Rows of `table` the fault state lacks compared with both the old and the new
// state (0 when it holds at least as many as one of them).
int64_t RowsLost(const AccountSnapshot& before, const AccountSnapshot& after, const AccountSnapshot& fault);

}  // namespace ostrel::testing
