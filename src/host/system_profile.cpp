#include "host/system_profile.h"

#include "contracts/database.h"
#include "host/login_context.h"

namespace ostrel::host {

platform::Variant SystemProfile::Setprofile(std::string& context, const std::string& category, const std::string& key,
                                            const platform::Variant& value, bool /*flag*/) {
  const std::string text = value.ToText();
  auto connection = contracts::OpenConnection(ConnectStringOf(context));

  // Each statement is whole or nothing by itself, so the entry needs no
  // transaction of its own: inside a save that would be a savepoint per
  // entry, a round trip each way to a server. An entry that exists is one
  // UPDATE; a missing one is inserted while it is still missing. Inside a
  // save the UPDATE goes with the save's next statement (ExecuteDeferred), so
  // that the ten entries of a save reach a server in one round trip.
  connection->ExecuteDeferred(
      "UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = ? AND FKey = ?", {text, category, key},
      contracts::Statement{"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) SELECT ?, ?, ?, ? "
                           "WHERE NOT EXISTS (SELECT 1 FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?)",
                           {category, key, text, int32_t{0}, category, key}});
  return true;
}

std::string SystemProfile::GetProfile(const std::string& context, const std::string& category, const std::string& key) {
  auto connection = contracts::OpenConnection(ConnectStringOf(context));
  auto rs =
      connection->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {category, key}, 1);
  // A missing entry and a Null value both read as an empty string.
  if (rs->Eof() || rs->Field(0).IsNull()) return {};
  return rs->Field(0).ToText();
}

}  // namespace ostrel::host
