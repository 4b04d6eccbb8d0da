#include "app/running_account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace ostrel::app {

std::string RunningAccountName() {
  const uid_t uid = ::getuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace ostrel::app
