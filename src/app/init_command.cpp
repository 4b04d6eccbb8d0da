#include "app/init_command.h"

#include <filesystem>
#include <iostream>

#include "app/demo_data.h"
#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/person_language.h"
#include "app/secret_source.h"
#include "contracts/account_schema.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::app {

int RunInit(const InitOptions& options) {
  std::string connectString;
  ChoosePersonLanguage(options.language);
  std::string created;  // what the success line may name: the path, never a connection string
  if (options.path) {
    connectString = SqliteConnectString(*options.path);
    std::error_code ec;
    if (std::filesystem::exists(*options.path, ec)) {
      throw LaunchError("init: " + *options.path + " exists already; an account set is never overwritten");
    }
    created = "created the account set " + *options.path;
  } else {
    std::optional<std::string> connect = options.connect
                                             ? std::optional<std::string>(ResolveSecret(*options.connect, "--connect"))
                                             : ConnectFromEnvironment();
    if (!connect) throw LaunchError("init: give PATH or --connect CONN (see ostrel init --help)");
    connectString = *connect;
    created = "created the account set in the database the connection string names";
  }
  try {
    contracts::AccountSetFill fill;
    if (options.demo) {
      fill = [](contracts::Connection& connection) { StoreDemoData(connection, platform::Date::Today().Year()); };
    }
    contracts::CreateAccountSet(connectString, fill);
  } catch (const platform::Error& error) {
    // The description names what failed (the file, the server's refusal) and
    // never carries the password.
    throw LaunchError("init: " + PersonText(error));
  }
  std::cout << created << (options.demo ? ", with demo data" : "") << "\n";
  return kExitSuccess;
}

}  // namespace ostrel::app
