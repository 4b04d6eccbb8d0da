// Runs the built launcher in a child process with a script, capturing its
// exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

#include "support/temp_files.h"

namespace ostrel::testing {

struct LauncherRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
  std::vector<std::string> OutLines() const;
};

// args are passed without a shell; env entries are "NAME=VALUE" added to the
// child's environment, replacing an inherited variable of the same name
// ("NAME=" leaves it empty, which the launcher takes as not set).
LauncherRun RunLauncher(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// The same in the working directory `folder`.
LauncherRun RunLauncherIn(const std::string& folder, const std::vector<std::string>& args);

}  // namespace ostrel::testing
