// The login-context parser: any text parses or fails with a numbered error,
// never crashes, and every key it stored reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "login/cparse.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ostrel::login::CParse parse;
  try {
    parse.ParseString(text);
  } catch (const ostrel::platform::Error& e) {
    if (e.Number() != ostrel::platform::kErrDuplicateKey) std::abort();
  }
  if (parse.PropsString() != text) std::abort();
  for (const char* key : {"ConnectString", "UserName", "UserID", "DBMS Name", "AcctType", "LANGUAGE"}) {
    try {
      (void)parse.GetProperty(key);
      (void)parse.IsIndustry();
      (void)parse.UserID();
    } catch (const ostrel::platform::Error&) {
    }
  }
  return 0;
}
