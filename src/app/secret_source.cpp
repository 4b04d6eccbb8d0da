#include "app/secret_source.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/echo.h"
#include "app/launch_error.h"

namespace ostrel::app {

std::optional<std::string> ConnectFromEnvironment() {
  const char* value = std::getenv(kConnectEnvironment);
  // Set but empty counts as not set, so "env" then fails rather than giving an empty connection
  // string.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string ResolveSecret(const std::string& value, const std::string& optionName, SecretFileRead read) {
  if (value == "env") {
    std::optional<std::string> fromEnvironment = ConnectFromEnvironment();
    if (!fromEnvironment) {
      throw LaunchError(optionName + " env: the environment variable " + kConnectEnvironment + " is not set");
    }
    return *fromEnvironment;
  }
  if (value.empty() || value.front() != '@') return value;
  const std::string path = value.substr(1);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LaunchError(optionName + ": cannot read " + EchoOf(path));
  // Read in pieces up to the limit: a device or a pipe may never end.
  std::string text;
  char piece[4096];
  bool ended = false;
  while (!ended && text.size() <= kSecretFileLimit && in.read(piece, sizeof piece).gcount() > 0) {
    std::string_view got(piece, static_cast<std::size_t>(in.gcount()));
    if (read == SecretFileRead::FirstLine) {
      if (const std::size_t newline = got.find('\n'); newline != std::string_view::npos) {
        got = got.substr(0, newline);
        ended = true;
      }
    }
    text.append(got);
  }
  if (in.bad()) throw LaunchError(optionName + ": cannot read " + EchoOf(path));
  if (text.size() > kSecretFileLimit) {
    throw LaunchError(optionName + ": " + EchoOf(path) + " holds more than " + std::to_string(kSecretFileLimit / 1024) +
                      " KiB; a connection string or login context is far shorter");
  }
  if (read == SecretFileRead::WholeFile && !text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // Everything after a NUL would be lost on the way to the database library:
  // a login cut short there connects as someone else.
  if (text.find('\0') != std::string::npos) {
    throw LaunchError(optionName + ": " + EchoOf(path) + " holds a NUL character; give the value as plain text");
  }
  if (text.empty()) throw LaunchError(optionName + ": " + EchoOf(path) + " is empty");
  return text;
}

}  // namespace ostrel::app
