#include "contracts/database.h"

#include "contracts/connection_string.h"
#include "contracts/postgres_engine.h"
#include "contracts/sqlite_engine.h"

namespace ostrel::contracts {

std::unique_ptr<Connection> OpenConnection(std::string_view connectionString) {
  const ConnectionSettings settings = ParseConnectionString(connectionString);
  if (settings.engine == Engine::PostgreSQL) return OpenPostgres(settings);
  return OpenSqlite(settings.dataSource);
}

}  // namespace ostrel::contracts
