#include "contracts/ambient_connection.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "contracts/account_set_identity.h"
#include "contracts/connection_string.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

struct Registered {
  std::shared_ptr<AmbientSave> save;
  std::string spelling;
};

std::mutex g_mutex;
using AmbientId = std::pair<std::string, std::thread::id>;
std::map<AmbientId, Registered>& Registry() {
  static std::map<AmbientId, Registered> registry;
  return registry;
}

}  // namespace

std::string AmbientKey(std::string_view connectString) {
  const ConnectionSettings settings = ParseConnectionString(connectString);
  return AccountSetIdentity(settings) + '\n' + settings.user.value_or("") + '\n' + settings.password.value_or("");
}

void AmbientRegistration::RequireNone(const std::string& key) {
  std::lock_guard lock(g_mutex);
  if (Registry().count({key, std::this_thread::get_id()}) != 0) {
    throw platform::Error(platform::kErrInvalidCall, "a save of this account set is already under way",
                          "ostrel.SaveScope");
  }
}

AmbientRegistration::AmbientRegistration(Connection& connection, std::string key, std::string_view spelling)
    : m_key(std::move(key)), m_owner(std::this_thread::get_id()), m_save(std::make_shared<AmbientSave>()) {
  m_save->connection = &connection;
  std::lock_guard lock(g_mutex);
  // A save of the same account set on another thread has an entry of its own
  // and waits for this one on the engine's lock.
  Registry()[{m_key, m_owner}] = Registered{m_save, std::string(spelling)};
}

AmbientRegistration::~AmbientRegistration() {
  std::lock_guard lock(g_mutex);
  m_save->alive = false;
  Registry().erase({m_key, m_owner});
}

std::unique_ptr<Connection> JoinAmbientConnection(std::string_view connectString) {
  std::lock_guard lock(g_mutex);
  if (Registry().empty()) return nullptr;
  // The save's own spelling names its account set without being read again.
  for (const auto& [id, registered] : Registry()) {
    if (id.second == std::this_thread::get_id() && registered.spelling == connectString) {
      return MakeAmbientProxy(registered.save);
    }
  }
  std::string key;
  try {
    key = AmbientKey(connectString);
  } catch (const platform::Error&) {
    return nullptr;  // OpenConnection reports the malformed string itself
  }
  auto found = Registry().find({key, std::this_thread::get_id()});
  if (found == Registry().end()) return nullptr;
  return MakeAmbientProxy(found->second.save);
}

}  // namespace ostrel::contracts
