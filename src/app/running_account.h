// Who runs the launcher, for what it records of them (the login context's
// UserName of `open`, the journal entry of `repair`).
#pragma once

#include <string>

namespace ostrel::app {

// The name of the account this process runs as (its real user), or its
// number when the account database has no entry for it.
std::string RunningAccountName();

}  // namespace ostrel::app
