// Creates a new, empty account set: t_PeriodDate, t_SystemProfile and ICBal
// (with FCheck and its index for 12 periods). Refuses to touch a database that
// already holds any of these tables.
#pragma once

#include <functional>

#include "contracts/database.h"

namespace ostrel::contracts {

void CreateAccountSchema(Connection& connection);

}  // namespace ostrel::contracts

namespace ostrel::contracts {

// What a new account set holds beyond its empty tables (demo data), stored on
// the new account set's connection before the creation completes.
using AccountSetFill = std::function<void(Connection&)>;

// Creates the account set named by the connection string, with the tables and
// what `fill` stores: for SQLite, all or nothing, the file is built under a
// temporary name beside it and linked into place when complete (an existing
// file is refused, never overwritten); for PostgreSQL the database must exist
// and must not hold the tables yet. Answers the open connection.
std::unique_ptr<Connection> CreateAccountSet(std::string_view connectionString, const AccountSetFill& fill = {});

}  // namespace ostrel::contracts
