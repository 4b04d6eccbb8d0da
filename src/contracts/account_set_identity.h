// Which account set a connection string names, however it is spelled: what
// a save's registry finds the save's connection by, and what the calendar
// export names the account set by.
#pragma once

#include <string>

#include "contracts/connection_string.h"

namespace ostrel::contracts {

// A SQLite account set is its file, by its absolute and normal path (the path
// as given when that cannot be formed); a PostgreSQL one is its database on
// its server, "PostgreSQL DATABASE@HOST" with ":PORT" when a port is given.
// Neither the user nor the password is part of it.
std::string AccountSetIdentity(const ConnectionSettings& settings);

}  // namespace ostrel::contracts
