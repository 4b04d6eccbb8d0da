// The embedded engine: an account set is one SQLite file that must exist
// already (contracts/engine_openers.h opens it).
#pragma once

namespace ostrel::storage {

// Sets the library's process-wide options before its first use; anything that
// initialises the library (a VFS registration) calls this first.
void ConfigureSqliteOnce();

}  // namespace ostrel::storage
