/*
 * Turns a connection string into an open connection by parsing it and passing the settings to the
 * opener of the engine it names. The ordinary open first tries to join a running save, while the
 * read-only one skips that step.
 */
#include "contracts/database.h"

#include "contracts/connection_string.h"
#include "contracts/engine_openers.h"
#include "contracts/save_scope.h"

namespace ostrel::contracts {

std::unique_ptr<Connection> OpenConnection(std::string_view connectionString) {
  // Inside a save every component works in the save's transaction.
  if (auto joined = JoinAmbientConnection(connectionString)) return joined;
  const ConnectionSettings settings = ParseConnectionString(connectionString);
  if (settings.engine == Engine::PostgreSQL) {
    RequireServerLogin(settings);
    return OpenPostgres(settings);
  }
  return OpenSqlite(settings.dataSource);
}

std::unique_ptr<Connection> OpenConnectionReadOnly(std::string_view connectionString) {
  ConnectionSettings settings = ParseConnectionString(connectionString);
  // Set before the branch, since PostgreSQL learns of it only through the settings; SQLite takes
  // it as an argument.
  settings.readOnly = true;
  if (settings.engine == Engine::PostgreSQL) return OpenPostgres(settings);
  return OpenSqlite(settings.dataSource, true);
}

std::string EngineName(Engine engine) {
  switch (engine) {
    case Engine::SQLite:
      return "SQLite";
    case Engine::PostgreSQL:
      return "PostgreSQL";
  }
  return "Unknown";
}

}  // namespace ostrel::contracts
