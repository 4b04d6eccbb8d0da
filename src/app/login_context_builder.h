// The login-context string a host builds for WinShow, from a connection
// string, the user and the language:
//   ConnectString={...};UserName=...;DBMS Name=...;DBMS Version=...;
//   AcctType=...;LANGUAGE=...
// It names no UserID: the launcher knows no user number (a host that does
// gives its own context with --context).
// The result holds the connection string and with it any password: it is
// handed to WinShow and never printed.
#pragma once

#include <string>

namespace ostrel::app {

// Fails with LaunchError when a value cannot be written into the string: a
// connection string holding '}' (a braced value ends at its first '}'), or a
// user name or language holding ';', '{' or '}'.
std::string BuildLoginContext(const std::string& connectString, const std::string& userName,
                              const std::string& languageId);

// "Provider=SQLite;Data Source=PATH", the path quoted when it needs it
// ("...", a quote doubled inside), so that ';', '=', '{' and edge blanks reach
// the engine unchanged. Fails with LaunchError, never repeating the text, when
// PATH looks like a connection string (holds "Provider=" or "Data Source="),
// and when it holds '}' or a NUL, which the login context cannot carry.
std::string SqliteConnectString(const std::string& path);

}  // namespace ostrel::app
