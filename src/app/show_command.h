#pragma once

#include "app/command_line.h"

namespace ostrel::app {

inline constexpr int kExitShown = 0;
inline constexpr int kExitYearMissing = 1;
inline constexpr int kExitNotRead = 2;

// Reads the account set read-only and writes its calendar to standard output
// in the format asked for: kExitShown; kExitYearMissing when --year names a
// year without periods (nothing is written); kExitNotRead when the account set
// could not be opened or read, or the iCalendar file not be made (the reason
// on standard error). LaunchError for a usage error.
int RunShow(const ShowOptions& options);

}  // namespace ostrel::app
