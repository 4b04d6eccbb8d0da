#include "app/secret_source.h"

#include <cstdlib>
#include <fstream>

#include "app/launch_error.h"

namespace ostrel::app {

std::optional<std::string> ConnectFromEnvironment() {
  const char* value = std::getenv(kConnectEnvironment);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string ResolveSecret(const std::string& value, const std::string& optionName) {
  if (value == "env") {
    std::optional<std::string> fromEnvironment = ConnectFromEnvironment();
    if (!fromEnvironment) {
      throw LaunchError(optionName + " env: the environment variable " + kConnectEnvironment + " is not set");
    }
    return *fromEnvironment;
  }
  if (value.empty() || value.front() != '@') return value;
  const std::string path = value.substr(1);
  std::ifstream in(path);
  if (!in) throw LaunchError(optionName + ": cannot read " + path);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw LaunchError(optionName + ": " + path + " is empty");
  return line;
}

}  // namespace ostrel::app
