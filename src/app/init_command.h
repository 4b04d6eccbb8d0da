#pragma once

#include "app/command_line.h"

namespace ostrel::app {

// Creates the account set; exit status 0, or LaunchError (an existing account
// set, a refused connection, ...).
int RunInit(const InitOptions& options);

}  // namespace ostrel::app
