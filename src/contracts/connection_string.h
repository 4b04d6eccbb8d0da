// The connection string of an account set, read into its parts:
//   Provider=SQLite;Data Source=PATH
//   Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...
// Entries are "key=value" separated by ';'. Keys compare without regard to
// case; blanks (U+0020) around keys and values are dropped; a value in braces
// {...} keeps everything up to its first '}', ';' and '=' included; a value in
// quotes "..." or '...' keeps everything, blanks and braces included, with the
// quote doubled inside for one quote character. A string holding a NUL is
// refused. Errors name the key or the position of an entry, never a value, so
// that a password cannot leak through them.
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

// Writes settings back into the string form, quoting values that would not
// read back as they are (";", "=", braces, quotes, edge blanks).
std::string FormatConnectionString(const ConnectionSettings& settings);

// A PostgreSQL login names its server, database and user: without Host,
// Database or User ID (or with one of them blank) libpq would fall back to
// its defaults (the local socket, the operating-system user). Fails with
// kErrInvalidCall naming the missing key; SQLite settings always pass.
void RequireServerLogin(const ConnectionSettings& settings);

// Whether a text given where a file name belongs reads as "key=value" pairs
// joined by ';', as a connection string does: every piece between the ';'
// is KEY=VALUE with KEY a word (letters, digits, blanks and '_', beginning
// with a letter), and there are two pieces or more, or the one key is a
// connection-string key. Such a text may carry a password: it is never
// shown and never becomes a file name. A text beginning with "./" is a path.
bool ReadsAsKeyValuePairs(std::string_view text);

// Refuses a SQLite Data Source that would not name one plain file: empty,
// ":memory:", anything beginning with "file:", a NUL or what looks like a
// password left in it (kErrInvalidCall). The SQLite engine checks every name
// it opens; callers that create the file themselves check the name first.
void CheckSqlitePath(std::string_view path);

}  // namespace ostrel::contracts
