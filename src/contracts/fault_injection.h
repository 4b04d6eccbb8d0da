// A process-wide fault plan for tests of what a failure part-way through a
// save leaves behind: "the k-th statement from now fails", once. Every
// statement an engine is asked to send counts: Query, Execute, each statement
// of a batch, and the transaction statements (BEGIN, COMMIT, SAVEPOINT,
// RELEASE). Rollbacks do not count: they are the way out of a failure and
// cannot report one. Without a plan the engines pay one atomic load per
// statement.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostrel::contracts {

// Arms the plan: the k-th counted statement from now (k >= 1) fails before it
// reaches the engine, with kErrDatabase and a description naming the fault,
// as an engine failure would. The plan then disarms itself.
void FailStatementAfter(int64_t k);
void ClearStatementFault();
// True once the armed fault has struck (until the next FailStatementAfter).
bool StatementFaultStruck();
// Statements counted since the process started.
int64_t StatementsCounted();

// Called by the engines before each statement; raises when the plan strikes.
void CountStatement(std::string_view sql);

// While one lives on this thread, statements are not counted (the way out of a
// failure: ROLLBACK TO and the like).
class UncountedStatements {
 public:
  UncountedStatements();
  ~UncountedStatements();
  UncountedStatements(const UncountedStatements&) = delete;
  UncountedStatements& operator=(const UncountedStatements&) = delete;
};

}  // namespace ostrel::contracts
