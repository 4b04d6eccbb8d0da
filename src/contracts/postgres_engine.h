// The server engine over libpq. Every setting reaches libpq as its own keyword
// (PQconnectdbParams, expand_dbname 0): a database name that looks like
// "key=value" pairs or a URI stays a name, a password holding " host=..." stays
// a password. Statements use '?' placeholders, numbered $1..$n outside quoted
// literals, identifiers and comments.
//
// The engine lives in a module of its own, libostrel_pg.so beside
// libostrel_contracts.so, loaded on the first PostgreSQL connection: a process
// that only opens SQLite account sets never maps libpq and its chain (TLS,
// Kerberos, LDAP, ...).
#pragma once

#include <filesystem>
#include <memory>

#include "contracts/connection_string.h"
#include "contracts/database.h"

namespace ostrel::contracts {

// Loads the module on first use. Fails with kErrDatabase and libpq's
// description (the password never in it), or, when the module cannot be
// loaded, with a description naming the module's file and the loader's reason.
std::unique_ptr<Connection> OpenPostgres(const ConnectionSettings& settings);

// Where OpenPostgres looks for the module: beside the library holding it.
std::filesystem::path PostgresModulePath();

// The module's entry point: answers a connection the caller owns, or throws
// platform::Error. Exported by libostrel_pg.so under kPostgresModuleEntry.
using PostgresOpenFunction = Connection* (*)(const ConnectionSettings& settings);
inline constexpr const char* kPostgresModuleFile = "libostrel_pg.so";
inline constexpr const char* kPostgresModuleEntry = "ostrel_pg_open";

// Loads a module file and answers its entry point; the module stays loaded for
// the rest of the process. For the loader and its tests.
PostgresOpenFunction LoadPostgresModule(const std::filesystem::path& file);

}  // namespace ostrel::contracts
