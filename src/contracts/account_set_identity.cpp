#include "contracts/account_set_identity.h"

#include <filesystem>
#include <system_error>

namespace ostrel::contracts {

std::string AccountSetIdentity(const ConnectionSettings& settings) {
  if (settings.engine == Engine::PostgreSQL) {
    return "PostgreSQL " + settings.database.value_or("") + "@" + settings.host.value_or("") +
           (settings.port ? ":" + *settings.port : "");
  }
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(settings.dataSource, error);
  return error ? settings.dataSource : canonical.string();
}

}  // namespace ostrel::contracts
