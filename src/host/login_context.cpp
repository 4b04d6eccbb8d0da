#include "host/login_context.h"

#include <mutex>
#include <optional>
#include <string>

#include "login/cparse.h"
#include "platform/error.h"

namespace ostrel::host {

namespace {

// The last context read and what it names: a save hands the same context to
// each of its ten profile entries, which then read it once.
struct LastRead {
  std::mutex mutex;
  std::string context;
  std::optional<std::string> connectString;
};

LastRead& Last() {
  static LastRead last;
  return last;
}

std::string ReadConnectString(std::string_view context) {
  const login::CParse parse = login::ReadLoginContext(std::string(context));
  try {
    return parse.ConStr();
  } catch (const platform::Error&) {
    throw platform::Error(platform::kErrInvalidCall, "登录上下文中没有 ConnectString", "OrumBase.SystemProfile");
  }
}

}  // namespace

std::string ConnectStringOf(std::string_view context) {
  LastRead& last = Last();
  {
    std::lock_guard lock(last.mutex);
    if (last.connectString && last.context == context) return *last.connectString;
  }
  std::string connectString = ReadConnectString(context);
  std::lock_guard lock(last.mutex);
  last.context = std::string(context);
  last.connectString = connectString;
  return connectString;
}

}  // namespace ostrel::host
