// What the tests of the read-only commands (check, show) share: a consistent
// account set on either engine and a run of the launcher on it, the
// connection string handed over in a file as a person would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {

// 2009 and 2010 in calendar months, the ledger open from 2009 period 1, its
// entries and ICBal's FCheck matching.
std::unique_ptr<TestAccountSet> ConsistentAccountSet(contracts::Engine engine);

// `ostrel COMMAND --connect @FILE ARGS...` on the account set (tests name the
// language with --lang: the child inherits the environment).
LauncherRun RunOn(const TestAccountSet& set, const std::string& command, const std::vector<std::string>& args = {});

}  // namespace ostrel::testing
