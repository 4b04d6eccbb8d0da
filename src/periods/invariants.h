// The invariants of an account set's calendar and ledger settings, and the
// checker that lists every way an account set breaks them. Every save that
// answers success must leave an account set that satisfies all four rules (a
// closed ledger, whose entries a save does not write, is held to rules 1, 2
// and 4 with the entries it has); inside the save's transaction a breach the
// account set did not have before the save refuses it (contracts/save_gate.h).
//
//  1. Within a year the periods are numbered 1..n with n at most 13, their
//     starts rise strictly, each period ends the day before the next one
//     starts, no period ends before it starts, and the last starts before the
//     anniversary of the first start (together they span at most one year).
//     Years lie in 100..9999.
//  2. No period overlaps a period of another year; a gap between years is
//     allowed.
//  3. The ledger's entries describe the start year: PeriodCount is the number
//     of periods stored for StartYear, PeriodDates is their MonthDayList,
//     StartPeriod lies in 1..PeriodCount, and PeriodByMonth is 1 only when
//     those periods are the calendar months.
//  4. ICBal.FCheck is FYear*m+FPeriod with m = 13 when any stored period has
//     number 13, else 12, so that no two stored periods share a value: it
//     orders the calendar strictly. m covers every stored year and may differ
//     from PeriodCount, which describes the start year alone. The index
//     idx_icbal_FCheck is on it. (An account set without ICBal has nothing to
//     break.)
//
// Given the rows of some years only (AccountSetState), rules 1, 2 and the
// collisions of rule 4 judge those rows: what a save reads of the years it
// writes and their neighbours.
//
// Dates are compared as days: the time of day a row may carry is not looked at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "periods/account_set_state.h"
#include "platform/date.h"

namespace ostrel::periods {

enum class Rule { YearPeriods = 1, AcrossYears = 2, LedgerEntries = 3, BalanceCheck = 4 };

// One way the account set breaks a rule. Year and period are 0 when the
// finding concerns no one year or period; the dates are those of the period
// named, when it has them.
struct Finding {
  Rule rule = Rule::YearPeriods;
  int32_t year = 0;
  int32_t period = 0;
  std::optional<platform::Date> start;
  std::optional<platform::Date> end;
  std::string what;  // what is wrong, naming the other values involved

  friend bool operator==(const Finding&, const Finding&) = default;
};

std::vector<Finding> CheckYearPeriods(const std::vector<StoredPeriod>& periods);
std::vector<Finding> CheckAcrossYears(const std::vector<StoredPeriod>& periods);
std::vector<Finding> CheckLedgerEntries(const std::vector<StoredPeriod>& periods, const LedgerEntries& ledger);
std::vector<Finding> CheckBalanceColumn(const AccountSetState& state);

// The multiplier rule 4 asks of FCheck: 13 when a stored period has number 13,
// else 12.
int32_t ExpectedMultiplier(const AccountSetState& state);

// Every finding of the four rules, rule by rule; rule 3 is left out for a
// closed ledger. Empty when the account set is consistent.
std::vector<Finding> CheckAccountSet(const AccountSetState& state);

// One line for a report: "rule 2, year 2009 period 12 (2009-12-01 to
// 2010-01-14): overlaps year 2010 period 1 (2010-01-01 to 2010-01-31)".
std::string Describe(const Finding& finding);
std::string Describe(const std::vector<Finding>& findings);  // one line each

// The multiplier m of a reduced formula "fyear*m+fperiod" (also "fperiod+fyear*m"
// and "m*fyear+..."); empty for any other formula.
std::optional<int32_t> CheckMultiplier(const std::string& formula);

}  // namespace ostrel::periods
