// The demo account set: calendar-month periods for last, this and next year,
// the ledger starting in last year's period 1, and a few hundred balance rows.
#pragma once

#include "contracts/database.h"

namespace ostrel::app {

inline constexpr int kDemoBalanceRows = 360;

// Writes everything in one transaction; currentYear is the system clock's.
void StoreDemoData(contracts::Connection& connection, int currentYear);

}  // namespace ostrel::app
