// Every statement an engine is about to send passes the installed hook first,
// so that a test can watch the statements or make one fail where the engine
// would. The product installs none; an engine then pays one atomic load per
// statement.
#pragma once

#include <string_view>

namespace ostrel::contracts {

class StatementHook {
 public:
  // Throwing (a platform::Error) fails the statement before it reaches the
  // engine, as the engine's own failure would.
  virtual void BeforeStatement(std::string_view sql) = 0;

 protected:
  ~StatementHook() = default;
};

// One hook per process; null removes it. The hook outlives its installation.
void SetStatementHook(StatementHook* hook) noexcept;

// Called by the engines before each statement they send.
void RunStatementHook(std::string_view sql);

// While one lives on this thread no hook sees the statements sent: they are
// the way out of a failure (ROLLBACK TO and the like), which cannot report
// one.
class UnhookedStatements {
 public:
  UnhookedStatements() noexcept;
  ~UnhookedStatements();
  UnhookedStatements(const UnhookedStatements&) = delete;
  UnhookedStatements& operator=(const UnhookedStatements&) = delete;
};

}  // namespace ostrel::contracts
