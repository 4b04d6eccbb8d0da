// Reads entries of the host's login-context string for the host components:
// "key=value" entries separated by ";", keys compared without regard to case,
// values optionally in braces (a braced value may hold ";" and "=" and ends at
// its first "}"; what stands between "}" and the next ";" is dropped). Blanks
// around keys and values are trimmed; an empty key ends the string.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ostrel::host {

using ContextEntries = std::map<std::string, std::string, platform::NoCaseLess>;

// Every entry of the string. A key given twice fails with kErrDuplicateKey.
ContextEntries ParseLoginContext(std::string_view context);

// The "ConnectString" entry; a context without one fails with kErrInvalidCall
// and a description that says so.
std::string ConnectStringOf(std::string_view context);

}  // namespace ostrel::host
