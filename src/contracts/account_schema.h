// Creates a new, empty account set: t_PeriodDate, t_SystemProfile and ICBal
// (with FCheck and its index for 12 periods). Refuses to touch a database that
// already holds any of these tables.
#pragma once

#include "contracts/database.h"

namespace ostrel::contracts {

void CreateAccountSchema(Connection& connection);

}  // namespace ostrel::contracts

namespace ostrel::contracts {

// Creates the account set named by the connection string: for SQLite the file
// is created (an existing file is refused, never overwritten); for PostgreSQL
// the database must exist and must not hold the tables yet. Answers the open
// connection.
std::unique_ptr<Connection> CreateAccountSet(std::string_view connectionString);

}  // namespace ostrel::contracts
