// The connection string of an account set, read into its parts:
//   Provider=SQLite;Data Source=PATH
//   Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...
// Entries are "key=value" separated by ';'. Keys compare without regard to
// case; blanks (U+0020) around keys and values are dropped; a value in braces
// {...} keeps everything up to its first '}', ';' and '=' included. Errors name
// the key or the position of an entry, never a value, so that a password
// cannot leak through them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contracts/database.h"

namespace ostrel::contracts {

struct ConnectionSettings {
  Engine engine = Engine::SQLite;
  std::string dataSource;  // SQLite: the file
  std::optional<std::string> host;
  std::optional<std::string> port;
  std::optional<std::string> database;
  std::optional<std::string> user;
  std::optional<std::string> password;
  // Not part of the string: set by OpenConnectionReadOnly.
  bool readOnly = false;
};

// Fails with kErrInvalidCall on a malformed string, an unknown key, a key given
// twice, a key the provider does not use, or a missing or unknown provider.
ConnectionSettings ParseConnectionString(std::string_view connectionString);

// Writes settings back into the string form, bracing values that need it.
// A value holding '}' cannot be written and fails with kErrInvalidCall.
std::string FormatConnectionString(const ConnectionSettings& settings);

}  // namespace ostrel::contracts
