#include "contracts/period_number_index.h"

#include "contracts/dialect.h"
#include "platform/error.h"

namespace ostrel::contracts {

void AddPeriodNumberIndexIfMissing(Connection& connection) {
  // Once found, the index is taken as there for the connection's life: only
  // someone outside this system drops it, and the probe then is a pass over
  // the table, slower and still right.
  if (connection.Knows(SchemaFact::PeriodNumberIndex)) return;
  if (!connection.Query(connection.GetDialect().PeriodNumberIndexQuery(), {}, 1)->Eof()) {
    connection.Learn(SchemaFact::PeriodNumberIndex);
    return;
  }
  try {
    // A batch inside the save's transaction runs in a savepoint: a refusal
    // takes back only the index, and the save's transaction stays usable.
    connection.ExecuteBatch({{kCreatePeriodNumberIndex, {}}});
  } catch (const platform::Error& error) {
    // Only a refusal of this one statement is passed over: a lost connection
    // or a lock wait that ran out ends the save, as anywhere else in it.
    if (error.Number() == kErrConnectionLost || error.Number() == kErrLockTimeout) throw;
  }
}

}  // namespace ostrel::contracts
