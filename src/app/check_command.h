#pragma once

#include "app/command_line.h"

namespace ostrel::app {

inline constexpr int kExitConsistent = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitNotChecked = 2;

// Checks the account set read-only and writes the report (or, with --json,
// one JSON object) to standard output: kExitConsistent, kExitFindings, or
// kExitNotChecked when the account set could not be opened or read (the
// reason on standard error, and in the JSON object). LaunchError for a usage
// error.
int RunCheck(const CheckOptions& options);

}  // namespace ostrel::app
