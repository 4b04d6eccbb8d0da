#pragma once

#include "app/command_line.h"

namespace ostrel::app {

// Opens the dialog through libOstrel.so: exit status 0 when WinShow answered
// True, 1 when False; LaunchError for a usage or launch error and for a
// script that stopped.
int RunOpen(const OpenOptions& options);

}  // namespace ostrel::app
