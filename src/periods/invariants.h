// The invariants of an account set's calendar and ledger settings, and the
// checker that lists every way an account set breaks them. Every save that
// answers success must leave an account set that satisfies all four rules (a
// closed ledger, whose entries a save does not write, is held to rules 1, 2
// and 4 with the entries it has).
//
//  1. Within a year the periods are numbered 1..n, their starts rise strictly,
//     each period ends the day before the next one starts, and no period ends
//     before it starts.
//  2. No period overlaps a period of another year; a gap between years is
//     allowed.
//  3. The ledger's entries describe the start year: PeriodCount is the number
//     of periods stored for StartYear, PeriodDates is their MonthDayList, and
//     StartPeriod lies in 1..PeriodCount.
//  4. ICBal.FCheck is FYear*m+FPeriod with m = PeriodCount, and m is 12 or 13
//     (an account set without ICBal has nothing to break).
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
std::vector<Finding> CheckBalanceColumn(const LedgerEntries& ledger, const BalanceCheckColumn& balance);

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
