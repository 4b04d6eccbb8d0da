// Values that may hold a password come from the command line, from a file or
// from the environment, so that a password never has to be on the command
// line (where every user of the machine can read it):
//   "@FILE"  the first line of FILE;
//   "env"    the environment variable OSTREL_CONNECT.
// Any other value is taken as it is.
#pragma once

#include <optional>
#include <string>

namespace ostrel::app {

inline constexpr const char* kConnectEnvironment = "OSTREL_CONNECT";

std::string ResolveSecret(const std::string& value, const std::string& optionName);

// OSTREL_CONNECT when it is set and not empty.
std::optional<std::string> ConnectFromEnvironment();

}  // namespace ostrel::app
