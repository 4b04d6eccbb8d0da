// The server engine lives in a module of its own, libostrel_pg.so beside
// libostrel_storage.so, loaded on the first PostgreSQL connection
// (OpenPostgres): a process that only opens SQLite account sets
// never maps libpq and its chain (TLS, Kerberos, LDAP, ...).
#pragma once

#include <filesystem>
#include <memory>

#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "contracts/dialect.h"

namespace ostrel::storage {

// Loads the module on first use and opens a session. Fails with kErrDatabase
// and libpq's description (the password never in it), or, when the module
// cannot be loaded, with a description naming the module's file and the
// loader's reason.
std::unique_ptr<contracts::Connection> OpenPostgres(const contracts::ConnectionSettings& settings);

const contracts::Dialect& PostgresDialect();

// Where OpenPostgres looks for the module: beside the library holding it.
std::filesystem::path PostgresModulePath();

// The module's entry point: answers a connection the caller owns, or throws
// platform::Error. Exported by libostrel_pg.so under kPostgresModuleEntry.
using PostgresOpenFunction = contracts::Connection* (*)(const contracts::ConnectionSettings& settings);
inline constexpr const char* kPostgresModuleFile = "libostrel_pg.so";
inline constexpr const char* kPostgresModuleEntry = "ostrel_pg_open";

// Loads a module file and answers its entry point; the module stays loaded for
// the rest of the process. For the loader and its tests.
PostgresOpenFunction LoadPostgresModule(const std::filesystem::path& file);

}  // namespace ostrel::storage
