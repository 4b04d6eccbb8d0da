#include "app/echo.h"

#include <cstdio>

#include "platform/text.h"

namespace ostrel::app {

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[8];
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = platform::Utf8SequenceAt(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
      std::snprintf(escape, sizeof escape, "\\x%02X", lead);
      out += escape;
      ++at;
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      // U+009B starts a terminal's command sequence as ESC [ does.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[at + 1]));
      out += escape;
      at += 2;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string EchoOf(std::string_view text) {
  if (text.size() <= kEchoLimit) return ShownText(text);
  // Cut before a character of several bytes rather than inside it.
  std::size_t cut = kEchoLimit;
  for (std::size_t back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
  return ShownText(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace ostrel::app
