// A usage or launch failure of the launcher: one line for standard error, exit
// status 2. Its text never holds a password or a login-context string.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::app {

class LaunchError : public std::runtime_error {
 public:
  explicit LaunchError(const std::string& message) : std::runtime_error(message) {}
};

// A command other than open that did what it was asked (--help, --version,
// init).
inline constexpr int kExitSuccess = 0;
// open: WinShow answered True.
inline constexpr int kExitSaved = 0;
inline constexpr int kExitNotSaved = 1;
inline constexpr int kExitLaunchError = 2;

}  // namespace ostrel::app
