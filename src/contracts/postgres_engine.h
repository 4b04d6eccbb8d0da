// The server engine over libpq. Every setting reaches libpq as its own keyword
// (PQconnectdbParams, expand_dbname 0): a database name that looks like
// "key=value" pairs or a URI stays a name, a password holding " host=..." stays
// a password. Statements use '?' placeholders, numbered $1..$n here outside
// quoted literals, identifiers and comments.
#pragma once

#include <memory>
#include <string>

#include "contracts/connection_string.h"
#include "contracts/database.h"

namespace ostrel::contracts {

// Fails with kErrDatabase and libpq's description (the password never in it).
std::unique_ptr<Connection> OpenPostgres(const ConnectionSettings& settings);

// The statement with its '?' placeholders numbered $1, $2, ...; answers the
// count through `count`.
std::string NumberPlaceholders(std::string_view sql, int& count);

}  // namespace ostrel::contracts
