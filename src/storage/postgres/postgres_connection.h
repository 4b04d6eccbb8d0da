// A libpq session as the contracts' Connection: '?' placeholders numbered,
// values bound as text, results read into memory, the server's errors as
// platform::Error (a missing table kErrTableMissing, a lock wait that ran out
// kErrLockTimeout, a broken connection kErrConnectionLost).
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "contracts/database.h"

namespace ostrel::storage {

struct PgConnCloser {
  void operator()(PGconn* conn) const noexcept { PQfinish(conn); }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnCloser>;
struct PgResultClearer {
  void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultClearer>;

// libpq's message without the line ends it closes with.
std::string StripTrailingNewlines(std::string text);

// The connection over a session that is open and set up (ISO dates).
std::unique_ptr<contracts::Connection> MakePostgresConnection(PgConnPtr conn);

}  // namespace ostrel::storage
