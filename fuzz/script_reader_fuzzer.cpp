// The launcher's script reader: any text reads into actions or stops with a
// ScriptError naming a line of the text; nothing else escapes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::istringstream in(text);
  try {
    const auto actions = ostrel::app::ReadScript(in);
    int previous = 0;
    for (const auto& action : actions) {
      if (action.line <= previous || action.line > lines) std::abort();
      previous = action.line;
    }
  } catch (const ostrel::app::ScriptError& error) {
    if (error.Line() < 1 || error.Line() > lines) std::abort();
  }
  return 0;
}
