// The engines' openers, which OpenConnection and the account-set creation
// choose between. They are built into this library from src/storage/ (the
// PostgreSQL engine itself is the module the opener loads on first use), so
// that nothing here names an engine's own headers.
#pragma once

#include <memory>
#include <string>

#include "contracts/connection_string.h"
#include "contracts/database.h"

namespace ostrel::contracts {

// Opens an existing SQLite file read-write, or read-only (every write then
// fails, and nothing is written to the file or beside it). The name passes
// CheckSqlitePath first; a missing file fails with kErrDatabase, never
// created. Opening never reads the name as a URI, so "file:...?immutable=1",
// "%2e" escapes or "vfs=" cannot change what is opened.
std::unique_ptr<Connection> OpenSqlite(const std::string& path, bool readOnly = false);

// Loads the PostgreSQL module on first use and opens a session. Fails with
// kErrDatabase and libpq's description (the password never in it), or, when
// the module cannot be loaded, with a description naming the module's file
// and the loader's reason.
std::unique_ptr<Connection> OpenPostgres(const ConnectionSettings& settings);

}  // namespace ostrel::contracts
