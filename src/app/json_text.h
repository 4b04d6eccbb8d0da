// The launcher's JSON documents (check --json, show --format json, history
// --json) are valid JSON whatever the account set holds. Texts arrive as the
// host and the database gave them, which need not be UTF-8 (a user name from
// a host in a GBK locale, a file name in another encoding). A member whose
// text is not valid UTF-8 is written with U+FFFD for each byte that is not
// part of a valid sequence, and its exact bytes follow in the member
// NAME + "Bytes" as lowercase hexadecimal, so that nothing is lost:
//   "userName": "gb\ufffd\ufffd\ufffd\ufffd", "userNameBytes": "6762d5c5c8fd"
// A text inside an array (the told lines) has U+FFFD only.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ostrel::app {

// The text with U+FFFD for each byte outside a valid UTF-8 sequence.
std::string ReplaceInvalidUtf8(std::string_view text);

// The document as text (indented by two), after the rule above.
std::string DumpJson(const nlohmann::json& document);

}  // namespace ostrel::app
