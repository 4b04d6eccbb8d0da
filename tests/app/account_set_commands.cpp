/*
 * Runs one launcher command on an account set, keeping the connection file object alive until the
 * run is over.
 */
#include "account_set_commands.h"

namespace ostrel::testing {

LauncherRun RunOn(const TestAccountSet& set, const std::string& command, const std::vector<std::string>& args) {
  TempFile connect(set.ConnectString() + "\n", ".conn");
  std::vector<std::string> all = {command, "--connect", "@" + connect.Path()};
  all.insert(all.end(), args.begin(), args.end());
  return RunLauncher(all);
}

}  // namespace ostrel::testing
