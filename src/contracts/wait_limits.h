// How long a connection to a database server waits on others. Every wait is
// bounded, so that a windowed run never freezes behind another session: a
// connection gives up after the connect timeout, and every statement gives up
// a lock wait after the connection's lock timeout (a save sets its own for its
// transaction, SetSaveLockTimeoutMs). Either expiry fails with
// kErrLockTimeout (database.h), which the dialog tells the person as the
// account set being busy. SQLite waits for its busy timeout instead.
#pragma once

namespace ostrel::contracts {

// Seconds (10 unless a test shortens it; libpq takes no less than 2).
void SetConnectTimeoutSeconds(int seconds);
int ConnectTimeoutSeconds();

// Milliseconds, for the whole life of a connection (10000 unless a test
// shortens it).
void SetConnectionLockTimeoutMs(int milliseconds);
int ConnectionLockTimeoutMs();

// How long a save waits for its lock on a server, in milliseconds (10000
// unless a test shortens it). SQLite waits for its busy timeout.
void SetSaveLockTimeoutMs(int milliseconds);
int SaveLockTimeoutMs();

}  // namespace ostrel::contracts
