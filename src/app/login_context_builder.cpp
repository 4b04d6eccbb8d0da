#include "app/login_context_builder.h"

#include "app/launch_error.h"
#include "app/person_language.h"
#include "contracts/connection_string.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::app {

namespace {

void RequirePlain(const std::string& value, const std::string& what) {
  if (value.find_first_of(";{}") != std::string::npos) {
    throw LaunchError(what + " must not hold ';', '{' or '}'");
  }
}

std::string DbmsName(const std::string& connectString) {
  try {
    switch (contracts::ParseConnectionString(connectString).engine) {
      case contracts::Engine::SQLite:
        return "SQLite";
      case contracts::Engine::PostgreSQL:
        return "PostgreSQL";
    }
  } catch (const platform::Error&) {
    // The dialog reports a connection string it cannot open.
  }
  return "";
}

}  // namespace

std::string BuildLoginContext(const std::string& connectString, const std::string& userName,
                              const std::string& languageId) {
  if (connectString.find('}') != std::string::npos) {
    throw LaunchError("the connection string must not hold '}' (it is written in braces)");
  }
  RequirePlain(userName, "the user name");
  RequirePlain(languageId, "the language");
  // No UserID: the launcher knows no user number, and the journal records
  // none rather than a made-up one.
  return "ConnectString={" + connectString + "};UserName=" + userName + ";DBMS Name=" + DbmsName(connectString) +
         ";DBMS Version=;AcctType=;LANGUAGE=" + languageId;
}

// True when the text holds "Provider" or "Data Source" followed by "=", blanks
// allowed before it: a connection string given where a path belongs.
bool LooksLikeConnectionString(const std::string& text) {
  const std::string lower = platform::ToLowerAscii(text);
  for (const char* key : {"provider", "data source"}) {
    for (std::size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
      const std::size_t next = lower.find_first_not_of(' ', at + std::string_view(key).size());
      if (next != std::string::npos && lower[next] == '=') return true;
    }
  }
  return false;
}

std::string SqliteConnectString(const std::string& path) {
  // The text may be a whole connection string, password included: it is
  // never repeated, nor created as a file. "./" makes it a path.
  if (path.rfind("./", 0) != 0 && LooksLikeConnectionString(path)) {
    throw LaunchError(
        "PATH holds \"Provider=\" or \"Data Source=\", so it looks like a connection string; "
        "give a connection string with --connect (see ostrel --help), or a file of that name as ./NAME");
  }
  if (contracts::ReadsAsKeyValuePairs(path)) {
    throw LaunchError(
        "PATH reads as key=value pairs joined by ';', as a connection string does, so it is neither shown nor "
        "taken as a file name; give a connection string with --connect (see ostrel --help), or a file of that "
        "name as ./NAME");
  }
  if (path.find('\0') != std::string::npos) throw LaunchError("the path holds a NUL character");
  // The login context carries the connection string in braces, which end at
  // the first '}'; no quoting gets one through. The path is not repeated: a
  // password typed into it would be.
  if (path.find('}') != std::string::npos) {
    throw LaunchError("the path holds '}', which a login context cannot carry; rename the file or its folder");
  }
  contracts::ConnectionSettings settings;
  settings.engine = contracts::Engine::SQLite;
  settings.dataSource = path;
  try {
    return contracts::FormatConnectionString(settings);
  } catch (const platform::Error& error) {
    throw LaunchError(PersonText(error));
  }
}

}  // namespace ostrel::app
