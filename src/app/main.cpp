// ostrel: creates account sets and opens the accounting-period dialog as the
// suite's host would; checks and shows an account set without changing it,
// and repairs the period dates its neighbours determine.
// See `ostrel --help`.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/command_line.h"
#include "app/history_command.h"
#include "app/init_command.h"
#include "app/launch_error.h"
#include "app/open_command.h"
#include "app/repair_command.h"
#include "app/show_command.h"

int main(int argc, char** argv) {
  using namespace ostrel::app;
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    CommandLine line = ParseCommandLine(args);
    switch (line.command) {
      case Command::Help:
        std::cout << line.helpText;
        return kExitSuccess;
      case Command::Version:
        std::cout << "ostrel " << OSTREL_VERSION << "\n";
        return kExitSuccess;
      case Command::Init:
        return RunInit(line.init);
      case Command::Open:
        return RunOpen(line.open);
      case Command::Check:
        return RunCheck(line.check);
      case Command::Show:
        return RunShow(line.show);
      case Command::History:
        return RunHistory(line.history);
      case Command::Repair:
        return RunRepair(line.repair);
    }
  } catch (const std::exception& error) {  // a LaunchError, or any other failure
    std::cerr << "ostrel: " << error.what() << "\n";
  }
  return kExitLaunchError;
}
