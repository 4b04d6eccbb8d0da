/*
 * Makes the k-th SQL statement from now fail by throwing from the hook that is called before it.
 * FailStatementAfter sets the countdown and installs the one static plan, whose BeforeStatement
 * counts down and throws on the step from 1 to 0. With k = 2 the first statement passes and the
 * second throws.
 */
#include "fault_injection/statement_faults.h"

#include <atomic>
#include <string>
#include <string_view>

#include "contracts/statement_hook.h"
#include "platform/error.h"

namespace ostrel::faults {

namespace {

// Statements left before the fault; 0 when no plan is armed.
std::atomic<int64_t> g_remaining{0};
std::atomic<bool> g_struck{false};

class StatementFaultPlan final : public contracts::StatementHook {
 public:
  void BeforeStatement(std::string_view sql) override {
    int64_t remaining = g_remaining.load();
    while (remaining > 0) {
      if (g_remaining.compare_exchange_weak(remaining, remaining - 1)) {
        if (remaining != 1) return;
        g_struck = true;
        throw platform::Error(platform::kErrDatabase, "injected fault at: " + std::string(sql.substr(0, 60)),
                              "ostrel.FaultPlan");
      }
    }
  }
};

StatementFaultPlan g_plan;

}  // namespace

void FailStatementAfter(int64_t k) {
  if (k < 1) throw platform::Error(platform::kErrInvalidCall, "a fault needs k >= 1", "ostrel.FaultPlan");
  g_struck = false;
  // Set before the hook is installed, so the hook finds the countdown ready.
  g_remaining = k;
  contracts::SetStatementHook(&g_plan);
}

void ClearStatementFault() {
  // The hook stays installed; at 0 it lets every statement pass.
  g_remaining = 0;
}

bool StatementFaultStruck() {
  return g_struck;
}

}  // namespace ostrel::faults
