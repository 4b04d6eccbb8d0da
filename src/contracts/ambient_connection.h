// Which save, if any, the account set's connections on this thread join.
// While a SaveScope lives, OpenConnection with the same account set (compared
// in its parsed form, so spelling and key case do not matter) answers a proxy
// on the save's connection (contracts/ambient_proxy.h), so that the period
// updater, the profile writer and the batches join the save without knowing
// of it. Other threads get connections of their own and wait for the save's
// locks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "contracts/ambient_proxy.h"
#include "contracts/database.h"

namespace ostrel::contracts {

// One account set with one login, however its connection string is spelled:
// the account set's identity (contracts/account_set_identity.h) and the
// login's user and password, so that a component given other credentials
// opens a connection of its own rather than borrowing the save's.
std::string AmbientKey(std::string_view connectString);

// The save's connection registered for its account set on this thread until
// the registration ends; proxies handed out before then refuse every
// statement from then on.
class AmbientRegistration {
 public:
  // Fails with kErrInvalidCall when a save of the account set is already
  // registered on this thread.
  static void RequireNone(const std::string& key);

  // spelling: the connection string as the save was begun with it, which the
  // host components are handed as the login context spells it and are found
  // by without parsing it again.
  AmbientRegistration(Connection& connection, std::string key, std::string_view spelling);
  ~AmbientRegistration();
  AmbientRegistration(const AmbientRegistration&) = delete;
  AmbientRegistration& operator=(const AmbientRegistration&) = delete;

 private:
  std::string m_key;
  std::thread::id m_owner;  // proxies are only handed out on this thread
  std::shared_ptr<AmbientSave> m_save;
};

// The proxy for connectString while a save of the same account set is
// registered on this thread; null otherwise.
std::unique_ptr<Connection> JoinAmbientConnection(std::string_view connectString);

}  // namespace ostrel::contracts
