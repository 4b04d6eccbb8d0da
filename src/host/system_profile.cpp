/*
 * Keeps settings as text in t_SystemProfile, one value per category and key, opening a connection
 * for each call from the connect string in the login context.
 */
#include "host/system_profile.h"

#include "contracts/database.h"
#include "host/login_context.h"

namespace ostrel::host {

platform::Variant SystemProfile::Setprofile(std::string& context, const std::string& category, const std::string& key,
                                            const platform::Variant& value, bool /*flag*/) {
  // Converted before the connection is opened, so a value without a text form fails before the
  // database is touched.
  const std::string text = value.ToText();
  auto connection = contracts::OpenConnection(ConnectStringOf(context));

  contracts::Transaction transaction(*connection);
  const int64_t updated = connection->Execute("UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = ? AND FKey = ?",
                                              {text, category, key});
  // No row updated means the entry does not exist yet; the insert shares the update's transaction.
  if (updated == 0) {
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES (?, ?, ?, ?)",
                        {category, key, text, int32_t{0}});
  }
  transaction.Commit();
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
