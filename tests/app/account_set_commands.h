// What the tests of the read-only commands (check, show) share: a run of the
// launcher on an account set (support/account_sets.h), the connection string
// handed over in a file as a person would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {

// `ostrel COMMAND --connect @FILE ARGS...` on the account set (tests name the
// language with --lang: the child inherits the environment).
LauncherRun RunOn(const TestAccountSet& set, const std::string& command, const std::vector<std::string>& args = {});

}  // namespace ostrel::testing
