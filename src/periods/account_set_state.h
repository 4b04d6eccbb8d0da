// What an account set holds of its calendar and ledger settings, as found:
// nothing here is corrected or completed, so that the invariants checker can
// name every value that is wrong. A value that is missing, Null or not of its
// kind (a start that is no date, a year that is no number) is an empty
// optional.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

// One row of t_PeriodDate.
struct StoredPeriod {
  std::optional<int32_t> year;
  std::optional<int32_t> period;
  std::optional<platform::Date> start;
  std::optional<platform::Date> end;
};

// The ledger's entries of the system profile ("GL"), as texts; absent when the
// profile holds no such entry or its value is Null.
struct LedgerEntries {
  std::optional<std::string> closed;
  std::optional<std::string> startYear;
  std::optional<std::string> startPeriod;
  std::optional<std::string> periodCount;
  std::optional<std::string> periodDates;
  std::optional<std::string> periodByMonth;

  // The dialog's reading: the ledger is closed exactly when the entry is "1".
  bool IsClosed() const { return closed && *closed == "1"; }
};

// ICBal's computed check column.
struct BalanceCheckColumn {
  bool tableExists = false;
  // The formula as stored, reduced to lower-case letters, digits and the
  // operators * and + ("fyear*12+fperiod"); empty when ICBal has no computed
  // column FCheck.
  std::string formula;
  // Whether the index idx_icbal_FCheck is on ICBal.
  bool indexExists = false;
};

// Either every stored row of t_PeriodDate, or, as a save reads it, the rows of
// some years only (the years the save writes and their stored neighbours).
struct AccountSetState {
  std::vector<StoredPeriod> periods;
  LedgerEntries ledger;
  BalanceCheckColumn balance;
  // Whether any stored row has period number 13, when `periods` holds some
  // years only and the rows left out may have one; empty when `periods` is
  // every stored row, which then tells.
  std::optional<bool> period13Stored;
};

}  // namespace ostrel::periods
