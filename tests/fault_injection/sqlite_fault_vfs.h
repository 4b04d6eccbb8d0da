// A test shim over SQLite's default file system layer: it forwards every call
// and fails the N-th xWrite, xSync or xTruncate (counted together, on every
// file the library opens: database, journal, temporary files) with
// SQLITE_IOERR, once or from then on. It becomes the default only while a test
// has it installed; connections use the layer that was default when they
// were opened.
#pragma once

#include <cstdint>

namespace ostrel::faults {

// Registers the shim as the default layer (idempotent). Counting starts at 0.
void InstallSqliteFaultVfs();
// Makes the original layer the default again; connections opened through the
// shim keep working through it.
void UninstallSqliteFaultVfs();

// Arms the shim: the n-th write, sync or truncate from now (n >= 1) fails;
// with `persistent` every later one fails too, as on a disk that went away.
void FailSqliteIoAfter(int64_t n, bool persistent);
void ClearSqliteIoFault();
// True once the armed fault has struck (until the next FailSqliteIoAfter).
bool SqliteIoFaultStruck();
// Writes, syncs and truncates that passed through the shim so far.
int64_t SqliteIoCounted();

}  // namespace ostrel::faults
