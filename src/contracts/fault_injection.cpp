/*
 * Counts statements across all threads and throws at the chosen one, using atomics for the shared
 * plan and a thread-local depth for the exemption.
 */
#include "contracts/fault_injection.h"

#include <atomic>
#include <string>

#include "platform/error.h"

namespace ostrel::contracts {

namespace {

std::atomic<int64_t> g_counted{0};
// Statements left before the fault; 0 when no plan is armed.
std::atomic<int64_t> g_remaining{0};
std::atomic<bool> g_struck{false};
thread_local int t_uncounted = 0;

}  // namespace

void FailStatementAfter(int64_t k) {
  if (k < 1) throw platform::Error(platform::kErrInvalidCall, "a fault needs k >= 1", "ostrel.FaultPlan");
  // Cleared before arming, so that a strike on another thread right after arming is not erased.
  g_struck = false;
  g_remaining = k;
}

void ClearStatementFault() {
  g_remaining = 0;
}

bool StatementFaultStruck() {
  return g_struck;
}

int64_t StatementsCounted() {
  return g_counted;
}

void CountStatement(std::string_view sql) {
  if (t_uncounted > 0) return;
  ++g_counted;
  int64_t remaining = g_remaining.load();
  while (remaining > 0) {
    // A failed exchange reloads remaining and tries again, so no two threads take the same number.
    // With k = 3 the calls take 3, 2 and 1, and the one that took 1 throws.
    if (g_remaining.compare_exchange_weak(remaining, remaining - 1)) {
      if (remaining != 1) return;
      g_struck = true;
      throw platform::Error(platform::kErrDatabase, "injected fault at: " + std::string(sql.substr(0, 60)),
                            "ostrel.FaultPlan");
    }
  }
}

UncountedStatements::UncountedStatements() {
  ++t_uncounted;
}
UncountedStatements::~UncountedStatements() {
  --t_uncounted;
}

}  // namespace ostrel::contracts
