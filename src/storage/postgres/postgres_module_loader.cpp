#include <dlfcn.h>

#include <mutex>

#include "platform/error.h"
#include "storage/postgres/postgres_engine.h"

namespace ostrel::storage {

namespace {

constexpr const char* kSource = "ostrel.PostgreSQL";

[[noreturn]] void CannotLoad(const std::filesystem::path& file, const std::string& reason) {
  throw platform::Error(
      platform::kErrDatabase,
      platform::ErrorText("无法加载 PostgreSQL 引擎模块 %1（%2）", {kPostgresModuleFile, file.string()}, reason),
      kSource);
}

}  // namespace

std::filesystem::path PostgresModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PostgresModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return kPostgresModuleFile;
  }
  return std::filesystem::path(info.dli_fname).parent_path() / kPostgresModuleFile;
}

// The handle is never closed: connections the module made may outlive any
// owner the loader could tie it to.
PostgresOpenFunction LoadPostgresModule(const std::filesystem::path& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    CannotLoad(file, why != nullptr ? why : "unknown reason");
  }
  void* entry = dlsym(handle, kPostgresModuleEntry);
  if (entry == nullptr) CannotLoad(file, std::string("it does not export ") + kPostgresModuleEntry);
  return reinterpret_cast<PostgresOpenFunction>(entry);
}

// A failed load is not remembered: a later connection tries again.
std::unique_ptr<contracts::Connection> OpenPostgres(const contracts::ConnectionSettings& settings) {
  static std::mutex mutex;
  static PostgresOpenFunction open = nullptr;
  PostgresOpenFunction function = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (open == nullptr) open = LoadPostgresModule(PostgresModulePath());
    function = open;
  }
  return std::unique_ptr<contracts::Connection>(function(settings));
}

}  // namespace ostrel::storage
