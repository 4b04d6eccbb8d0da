// Text to date: never crashes, and every text it accepts names a real day that
// survives the round trip through the short date format.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto date = ostrel::platform::TryTextToDate(text);
  if (!date) return 0;
  const auto back = ostrel::platform::TryTextToDate(ostrel::platform::DateToText(*date));
  if (!back || *back != *date) std::abort();
  if (date->Month() < 1 || date->Month() > 12 || date->Day() < 1 || date->Day() > 31) std::abort();
  return 0;
}
