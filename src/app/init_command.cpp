#include "app/init_command.h"

#include <filesystem>
#include <iostream>

#include "app/demo_data.h"
#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/secret_source.h"
#include "contracts/account_schema.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::app {

int RunInit(const InitOptions& options) {
  std::string connectString;
  std::string shownName;  // what messages may name: the path, never a connection string
  if (options.path) {
    connectString = SqliteConnectString(*options.path);
    std::error_code ec;
    if (std::filesystem::exists(*options.path, ec)) {
      throw LaunchError("init: " + *options.path + " exists already; an account set is never overwritten");
    }
    shownName = *options.path;
  } else {
    std::optional<std::string> connect =
        options.connect ? std::optional<std::string>(ResolveSecret(*options.connect, "--connect"))
                        : ConnectFromEnvironment();
    if (!connect) throw LaunchError("init: give PATH or --connect CONN (see ostrel init --help)");
    connectString = *connect;
    shownName = "the database of the connection string";
  }
  try {
    contracts::AccountSetFill fill;
    if (options.demo) {
      fill = [](contracts::Connection& connection) { StoreDemoData(connection, platform::Date::Today().Year()); };
    }
    contracts::CreateAccountSet(connectString, fill);
  } catch (const platform::Error& error) {
    // The engines' descriptions never carry the password.
    throw LaunchError("init: cannot create the account set in " + shownName + ": " + error.Description());
  }
  std::cout << "created the account set " << shownName << (options.demo ? " with demo data" : "") << "\n";
  return kExitSaved;
}

}  // namespace ostrel::app
