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

// One account set, however its connection string is spelled: the parsed
// settings written back, with a SQLite path made absolute and normal.
std::string AmbientKey(std::string_view connectString);

// The save's connection registered for its account set on this thread until
// the registration ends; proxies handed out before then refuse every
// statement from then on.
class AmbientRegistration {
 public:
  // Fails with kErrInvalidCall when a save of the account set is already
  // registered on this thread.
  static void RequireNone(const std::string& key);

  AmbientRegistration(Connection& connection, std::string key);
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
