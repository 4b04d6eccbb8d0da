#include "contracts/engine_registry.h"

#include <array>
#include <mutex>

#include "platform/error.h"

namespace ostrel::contracts {

namespace {

// Indexed by Engine; filled while the libraries load, read afterwards.
struct Registry {
  std::mutex mutex;
  std::array<EngineEntry, 2> entries;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::size_t IndexOf(Engine engine) {
  return engine == Engine::PostgreSQL ? 1 : 0;
}

}  // namespace

void RegisterEngine(Engine engine, EngineEntry entry) noexcept {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  registry.entries[IndexOf(engine)] = entry;
}

const EngineEntry& RegisteredEngine(Engine engine) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const EngineEntry& entry = registry.entries[IndexOf(engine)];
  if (entry.open == nullptr || entry.dialect == nullptr) {
    throw platform::Error(platform::kErrDatabase,
                          "this program was built without the " + EngineName(engine) + " engine", "ostrel.Database");
  }
  return entry;
}

}  // namespace ostrel::contracts
