// The connection-string parser: any text parses or fails with a numbered
// error; what parses writes back into a string that parses to the same
// settings; and no error names the password it refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "contracts/connection_string.h"
#include "platform/error.h"

namespace {

using ostrel::contracts::ConnectionSettings;
using ostrel::contracts::FormatConnectionString;
using ostrel::contracts::ParseConnectionString;
using ostrel::platform::Error;

bool Same(const ConnectionSettings& a, const ConnectionSettings& b) {
  return a.engine == b.engine && a.dataSource == b.dataSource && a.host == b.host && a.port == b.port &&
         a.database == b.database && a.user == b.user && a.password == b.password;
}

// A message names a key in its usual spelling: our own words, which a
// password may happen to be part of ("asswo" of "Password").
bool IsKeyName(const std::string& value) {
  for (const char* key : {"Provider", "Data Source", "Host", "Port", "Database", "User ID", "Password"}) {
    if (value == key) return true;
  }
  return false;
}

void CheckNumbered(const Error& error) {
  if (error.Number() == 0 || error.Description().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConnectionSettings settings;
  try {
    settings = ParseConnectionString(text);
  } catch (const Error& error) {
    CheckNumbered(error);
    return 0;
  }

  std::string written;
  try {
    written = FormatConnectionString(settings);
  } catch (const Error& error) {
    CheckNumbered(error);  // a value holding '}' cannot be written
    return 0;
  }
  try {
    if (!Same(ParseConnectionString(written), settings)) std::abort();
  } catch (const Error&) {
    std::abort();  // what was written must parse
  }

  // A second password makes the string fail; the description must not quote
  // the first one. A composed description takes text from the input only
  // through its values and detail (the template is a literal of ours, which
  // a password may happen to match, e.g. "{ 出现了两次}").
  if (settings.password && settings.password->size() >= 3) {
    try {
      (void)ParseConnectionString(written + ";Password=x");
      std::abort();
    } catch (const Error& error) {
      const std::string& password = *settings.password;
      const auto holds = [&](const std::string& text) { return text.find(password) != std::string::npos; };
      bool quoted = false;
      if (const auto& parts = error.Composition()) {
        quoted = holds(parts->detail);
        for (const std::string& value : parts->values) quoted = quoted || (!IsKeyName(value) && holds(value));
      } else {
        quoted = holds(error.Description());
      }
      if (quoted) std::abort();
    }
  }
  return 0;
}
