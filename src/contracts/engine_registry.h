// The database engines this process can open. The storage library
// (src/storage, libostrel_storage.so) registers each of its engines when it
// is loaded, so that nothing here names an engine's code: OpenConnection, the
// account-set creation and DialectFor find the engine here.
#pragma once

#include <memory>

#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "contracts/dialect.h"

namespace ostrel::contracts {

struct EngineEntry {
  const Dialect* dialect = nullptr;
  // Opens an existing account set from its parsed connection string,
  // read-only when settings.readOnly. SQLite: the name passes CheckSqlitePath
  // first, a missing file fails with kErrDatabase and is never created, and
  // the name is never read as a URI. PostgreSQL: fails with kErrDatabase and
  // libpq's description (the password never in it). Does not join a save.
  std::unique_ptr<Connection> (*open)(const ConnectionSettings& settings) = nullptr;
};

// Called once per engine as the storage library loads; a second call for the
// same engine replaces the first.
void RegisterEngine(Engine engine, EngineEntry entry) noexcept;

// The registered entry; kErrDatabase when this program was built without the
// engine's library.
const EngineEntry& RegisteredEngine(Engine engine);

}  // namespace ostrel::contracts
