#include "platform/error.h"

#include <cstdio>
#include <utility>

namespace ostrel::platform {

Error::Error(int32_t number, std::string description, std::string source, std::string helpFile, int32_t helpContext)
    : m_number(number),
      m_description(std::move(description)),
      m_source(std::move(source)),
      m_helpFile(std::move(helpFile)),
      m_helpContext(helpContext) {}

void Error::SetDescription(std::string description) {
  m_description = std::move(description);
}

// Every number is shown as eight upper-case hex digits, so that the small
// runtime numbers read the same way as the HRESULT-style ones ("0x0000000D").
std::string FormatErrorNumber(int32_t number) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(number)));
  return buffer;
}

}  // namespace ostrel::platform
