#include "app/login_context_builder.h"

#include "app/launch_error.h"
#include "app/person_language.h"
#include "contracts/connection_string.h"
#include "platform/error.h"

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
      case contracts::Engine::SqlServer:
        return "Microsoft SQL Server";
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
  return "ConnectString={" + connectString + "};UserName=" + userName +
         ";UserID=1;DBMS Name=" + DbmsName(connectString) + ";DBMS Version=;AcctType=;LANGUAGE=" + languageId;
}

std::string SqliteConnectString(const std::string& path) {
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
