/*
 * Builds every row in memory first and hands the whole list to the connection as one batch: 36
 * periods over three years, 4 ledger entries and 360 balances. The ledger entries and the balances
 * belong to the first of the three years, and the period dates in the ledger are computed from the
 * same month starts as that year's period rows, so the two agree.
 */
#include "app/demo_data.h"

#include <string>
#include <vector>

#include "periods/period_strings.h"
#include "platform/date.h"

namespace ostrel::app {

void StoreDemoData(contracts::Connection& connection, int currentYear) {
  std::vector<contracts::Statement> statements;
  for (int year = currentYear - 1; year <= currentYear + 1; ++year) {
    for (int period = 1; period <= 12; ++period) {
      const platform::Date start = platform::Date::FromYmd(year, period, 1);
      // Day 0 of the following month stands for the last day of this one. For period 12 this asks
      // for month 13, so it relies on FromYmd carrying both over.
      const platform::Date end = platform::Date::FromYmd(year, period + 1, 0);
      statements.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                            {year, period, platform::DateToDbText(start), platform::DateToDbText(end)}});
    }
  }
  // The ledger's entries as a save of the start year would leave them, so that
  // the demo passes `ostrel check`.
  const std::string startYear = std::to_string(currentYear - 1);
  std::vector<platform::Date> starts;
  for (int period = 1; period <= 12; ++period) starts.push_back(platform::Date::FromYmd(currentYear - 1, period, 1));
  for (const auto& [key, value] : {std::pair<const char*, std::string>{"StartYear", startYear},
                                   {"StartPeriod", "1"},
                                   {"PeriodCount", "12"},
                                   {"PeriodDates", periods::MonthDayList(starts)}}) {
    statements.push_back(
        {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES (?, ?, ?, 0)", {"GL", key, value}});
  }
  // Thirty accounts over the twelve periods of the ledger's first year.
  for (int i = 0; i < kDemoBalanceRows; ++i) {
    // Row 45 gives account 1016, period 2, debit 400 and credit 0. Each account and period pair
    // occurs once; more than 360 rows would run into a period 13 that has no dates.
    const int32_t account = 1001 + i % 30;
    const int32_t period = i / 30 + 1;
    const double debit = 100.0 * (i % 7 + 1);
    const double credit = 50.0 * (i % 5);
    // Each row opens at 0, so its end balance is just its own debit less credit.
    statements.push_back(
        {"INSERT INTO ICBal (FYear, FPeriod, FAccountID, FCurrencyID, FBeginBalance, FDebit, "
         "FCredit, FEndBalance) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {currentYear - 1, period, account, int32_t{1}, 0.0, debit, credit, debit - credit}});
  }
  connection.ExecuteBatch(statements);
}

}  // namespace ostrel::app
