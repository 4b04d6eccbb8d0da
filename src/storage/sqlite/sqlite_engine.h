// The embedded engine: an account set is one SQLite file that must exist
// already.
#pragma once

#include <memory>

#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "contracts/dialect.h"

namespace ostrel::storage {

// Opens an existing SQLite file read-write, or read-only when
// settings.readOnly (every write then fails, and nothing is written to the
// file or beside it). The name passes CheckSqlitePath first; a missing file
// fails with kErrDatabase, never created. Opening never reads the name as a
// URI, so "file:...?immutable=1", "%2e" escapes or "vfs=" cannot change what
// is opened.
std::unique_ptr<contracts::Connection> OpenSqlite(const contracts::ConnectionSettings& settings);

const contracts::Dialect& SqliteDialect();

// Sets the library's process-wide options before its first use; anything that
// initialises the library (a VFS registration) calls this first.
void ConfigureSqliteOnce();

}  // namespace ostrel::storage
