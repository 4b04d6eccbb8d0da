#include "host/login_context.h"

#include "login/cparse.h"
#include "platform/error.h"

namespace ostrel::host {

std::string ConnectStringOf(std::string_view context) {
  login::CParse parse;
  try {
    parse.ParseString(std::string(context));
  } catch (const platform::Error& error) {
    // The dialog goes on with the entries stored before a repeated key; so
    // do the components it calls.
    if (error.Number() != platform::kErrDuplicateKey) throw;
  }
  try {
    return parse.ConStr();
  } catch (const platform::Error&) {
    throw platform::Error(platform::kErrInvalidCall, "登录上下文中没有 ConnectString", "OrumBase.SystemProfile");
  }
}

}  // namespace ostrel::host
