#include "contracts/ambient_connection.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "contracts/connection_string.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

std::mutex g_mutex;
using AmbientId = std::pair<std::string, std::thread::id>;
std::map<AmbientId, std::shared_ptr<AmbientSave>>& Registry() {
  static std::map<AmbientId, std::shared_ptr<AmbientSave>> registry;
  return registry;
}

}  // namespace

std::string AmbientKey(std::string_view connectString) {
  ConnectionSettings settings = ParseConnectionString(connectString);
  if (settings.engine == Engine::SQLite) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(settings.dataSource, error);
    if (!error) settings.dataSource = canonical.string();
  }
  return FormatConnectionString(settings);
}

void AmbientRegistration::RequireNone(const std::string& key) {
  std::lock_guard lock(g_mutex);
  if (Registry().count({key, std::this_thread::get_id()}) != 0) {
    throw platform::Error(platform::kErrInvalidCall, "a save of this account set is already under way",
                          "ostrel.SaveScope");
  }
}

AmbientRegistration::AmbientRegistration(Connection& connection, std::string key)
    : m_key(std::move(key)), m_owner(std::this_thread::get_id()), m_save(std::make_shared<AmbientSave>()) {
  m_save->connection = &connection;
  std::lock_guard lock(g_mutex);
  // A save of the same account set on another thread has an entry of its own
  // and waits for this one on the engine's lock.
  Registry()[{m_key, m_owner}] = m_save;
}

AmbientRegistration::~AmbientRegistration() {
  std::lock_guard lock(g_mutex);
  m_save->alive = false;
  Registry().erase({m_key, m_owner});
}

std::unique_ptr<Connection> JoinAmbientConnection(std::string_view connectString) {
  std::lock_guard lock(g_mutex);
  if (Registry().empty()) return nullptr;
  std::string key;
  try {
    key = AmbientKey(connectString);
  } catch (const platform::Error&) {
    return nullptr;  // OpenConnection reports the malformed string itself
  }
  auto found = Registry().find({key, std::this_thread::get_id()});
  if (found == Registry().end()) return nullptr;
  return MakeAmbientProxy(found->second);
}

}  // namespace ostrel::contracts
