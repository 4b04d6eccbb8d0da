#include "contracts/database.h"

#include "contracts/ambient_connection.h"
#include "contracts/connection_string.h"
#include "contracts/engine_registry.h"

namespace ostrel::contracts {

std::unique_ptr<Connection> OpenConnection(std::string_view connectionString) {
  // Inside a save every component works in the save's transaction.
  if (auto joined = JoinAmbientConnection(connectionString)) return joined;
  const ConnectionSettings settings = ParseConnectionString(connectionString);
  RequireServerLogin(settings);
  return RegisteredEngine(settings.engine).open(settings);
}

std::unique_ptr<Connection> OpenConnectionReadOnly(std::string_view connectionString) {
  ConnectionSettings settings = ParseConnectionString(connectionString);
  settings.readOnly = true;
  return RegisteredEngine(settings.engine).open(settings);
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
