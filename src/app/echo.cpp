#include "app/echo.h"

#include <cstdio>

namespace ostrel::app {

std::string EchoOf(std::string_view text) {
  std::string out;
  std::size_t shown = 0;
  for (; shown < text.size() && out.size() < kEchoLimit; ++shown) {
    const auto c = static_cast<unsigned char>(text[shown]);
    // U+0080 to U+009F (C2 80 to C2 9F) are controls too: 9B starts a
    // terminal's command sequence.
    if (c == 0xC2 && shown + 1 < text.size() && static_cast<unsigned char>(text[shown + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[shown + 1]) <= 0x9F) {
      char escape[12];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[++shown]));
      out += escape;
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown == text.size()) return out;
  // Cut at the start of a character, not inside one of several bytes.
  while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) {
    --shown;
    out.pop_back();
  }
  return out + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace ostrel::app
