// The keys of a login-context string that the component and the host suite
// read. A message about a mistyped string names one of these, never any other
// text of the string: an unbraced ';' inside the connection string turns part
// of a password into a key of its own.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace ostrel::login {

inline bool IsLoginContextKey(std::string_view key) {
  for (const char* known :
       {"ConnectString", "UserName", "UserID", "DBMS Name", "DBMS Version", "AcctType", "LANGUAGE"}) {
    if (platform::EqualsNoCase(key, known)) return true;
  }
  return false;
}

}  // namespace ostrel::login
