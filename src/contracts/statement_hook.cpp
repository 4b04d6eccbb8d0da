/*
 * Keeps the process's hook in an atomic pointer and hands it each statement unless the calling
 * thread has silenced it.
 */
#include "contracts/statement_hook.h"

#include <atomic>

namespace ostrel::contracts {

namespace {

std::atomic<StatementHook*> g_hook{nullptr};
// A depth, not a flag: ending an inner guard leaves the outer one in force.
thread_local int t_unhooked = 0;

}  // namespace

void SetStatementHook(StatementHook* hook) noexcept {
  g_hook = hook;
}

void RunStatementHook(std::string_view sql) {
  StatementHook* hook = g_hook.load(std::memory_order_acquire);
  if (hook != nullptr && t_unhooked == 0) hook->BeforeStatement(sql);
}

UnhookedStatements::UnhookedStatements() noexcept {
  ++t_unhooked;
}
UnhookedStatements::~UnhookedStatements() {
  --t_unhooked;
}

}  // namespace ostrel::contracts
