// The embedded engine: an account set is one SQLite file that must exist
// already. Opening never creates a file and never reads the name as a URI, so
// "file:...?immutable=1", "%2e" escapes or "vfs=" cannot change what is opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "contracts/database.h"

namespace ostrel::contracts {

// Refuses the names that would not name one plain file: empty, ":memory:" and
// anything beginning with "file:" (kErrInvalidCall). Callers that create the
// file themselves check the name with this first.
void CheckSqlitePath(std::string_view path);

// Sets the library's process-wide options before its first use; anything that
// initialises the library (a VFS registration) calls this first.
void ConfigureSqliteOnce();

// Opens an existing file read-write, or read-only (every write then fails,
// and nothing is written to the file or beside it); a missing file fails with
// kErrDatabase.
std::unique_ptr<Connection> OpenSqlite(const std::string& path, bool readOnly = false);

}  // namespace ostrel::contracts
