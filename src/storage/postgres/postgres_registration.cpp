// Registers the PostgreSQL engine with contracts as the storage library loads,
// before any caller can open an account set.
#include "contracts/engine_registry.h"
#include "storage/postgres/postgres_engine.h"

namespace ostrel::storage {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  contracts::RegisterEngine(contracts::Engine::PostgreSQL, {&PostgresDialect(), &OpenPostgres});
  return true;
}();

}  // namespace

}  // namespace ostrel::storage
