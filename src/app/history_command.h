#pragma once

#include "app/command_line.h"

namespace ostrel::app {

inline constexpr int kExitHistoryShown = 0;
inline constexpr int kExitHistoryUnreadable = 2;

// Lists the account set's save journal read-only, newest first, in the
// person's language (or, with --json, as one JSON object); --year keeps the
// entries that concern that year. kExitHistoryShown, also when there is no
// entry; kExitHistoryUnreadable when the account set could not be opened or
// read (the reason on standard error, and in the JSON object). LaunchError
// for a usage error.
int RunHistory(const HistoryOptions& options);

}  // namespace ostrel::app
