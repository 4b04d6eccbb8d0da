// A process-wide fault plan for tests of what a failure part-way through a
// save leaves behind: "the k-th statement from now fails", once. It watches
// the statements through the engines' statement hook, which arming the plan
// installs. Every statement an engine is asked to send counts: Query, Execute,
// each statement of a batch, and the transaction statements (BEGIN, COMMIT,
// SAVEPOINT, RELEASE). Rollbacks do not count: they are the way out of a
// failure and cannot report one.
#pragma once

#include <cstdint>

namespace ostrel::faults {

// Arms the plan: the k-th counted statement from now (k >= 1) fails before it
// reaches the engine, with kErrDatabase and a description naming the fault,
// as an engine failure would. The plan then disarms itself.
void FailStatementAfter(int64_t k);
void ClearStatementFault();
// True once the armed fault has struck (until the next FailStatementAfter).
bool StatementFaultStruck();

}  // namespace ostrel::faults
