// Registers the SQLite engine with contracts as the storage library loads,
// before any caller can open an account set.
#include "contracts/engine_registry.h"
#include "storage/sqlite/sqlite_engine.h"

namespace ostrel::storage {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  contracts::RegisterEngine(contracts::Engine::SQLite, {&SqliteDialect(), &OpenSqlite});
  return true;
}();

}  // namespace

}  // namespace ostrel::storage
