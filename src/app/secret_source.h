// Values that may hold a password come from the command line, from a file or
// from the environment, so that a password never has to be on the command
// line (where every user of the machine can read it):
//   "@FILE"  the first line of FILE (a connection string), or the whole of it
//            but its final line break (a login context, which may hold line
//            breaks); a file holding a NUL character is refused;
//   "env"    the environment variable OSTREL_CONNECT.
// Any other value is taken as it is. A file is read up to kSecretFileLimit
// bytes (a device or a pipe may never end); more is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ostrel::app {

inline constexpr const char* kConnectEnvironment = "OSTREL_CONNECT";
inline constexpr std::size_t kSecretFileLimit = 64 * 1024;

enum class SecretFileRead { FirstLine, WholeFile };

std::string ResolveSecret(const std::string& value, const std::string& optionName,
                          SecretFileRead read = SecretFileRead::FirstLine);

// OSTREL_CONNECT when it is set and not empty.
std::optional<std::string> ConnectFromEnvironment();

}  // namespace ostrel::app
