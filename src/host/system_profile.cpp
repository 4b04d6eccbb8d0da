#include "host/system_profile.h"

#include "contracts/database.h"
#include "contracts/dialect.h"
#include "host/login_context.h"

namespace ostrel::host {

platform::Variant SystemProfile::Setprofile(std::string& context, const std::string& category, const std::string& key,
                                            const platform::Variant& value, bool /*flag*/) {
  const std::string text = value.ToText();
  auto connection = contracts::OpenConnection(ConnectStringOf(context));

  // Each statement is whole or nothing by itself, so the entry needs no
  // transaction of its own: inside a save that would be a savepoint per
  // entry, a round trip each way to a server. Inside a save the statements
  // also go with the save's next one (ExecuteDeferred): the ten entries of a
  // save reach a server in one round trip, and a failure fails the save.
  for (const contracts::Statement& statement : connection->GetDialect().WriteProfileEntry(category, key, text)) {
    connection->ExecuteDeferred(statement.sql, statement.params);
  }
  return true;
}

std::string SystemProfile::GetProfile(const std::string& context, const std::string& category, const std::string& key) {
  auto connection = contracts::OpenConnection(ConnectStringOf(context));
  auto rs =
      connection->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {category, key}, 1);
  if (rs->Eof() || rs->Field(0).IsNull()) return {};
  return rs->Field(0).ToText();
}

}  // namespace ostrel::host
