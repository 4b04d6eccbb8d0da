/*
 * Turns an option's value into the text it stands for: the value itself, the content of a file or
 * the environment variable. A file or variable that yields nothing is a LaunchError, so an empty
 * result can only come from an empty value.
 */
#include "app/secret_source.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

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
  if (!in) throw LaunchError(optionName + ": cannot read " + path);
  std::string text;
  if (read == SecretFileRead::FirstLine) {
    std::getline(in, text);
  } else {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only one line break goes: "a\r\nb\r\n" becomes "a\r\nb", its last \r falling to the test
    // below that FirstLine shares.
    if (!text.empty() && text.back() == '\n') text.pop_back();
  }
  if (in.bad()) throw LaunchError(optionName + ": cannot read " + path);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // Everything after a NUL would be lost on the way to the database library:
  // a login cut short there connects as someone else.
  if (text.find('\0') != std::string::npos) {
    throw LaunchError(optionName + ": " + path + " holds a NUL character; give the value as plain text");
  }
  if (text.empty()) throw LaunchError(optionName + ": " + path + " is empty");
  return text;
}

}  // namespace ostrel::app
