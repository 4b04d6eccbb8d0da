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

Error::Error(int32_t number, ComposedText text, std::string source)
    : m_number(number), m_source(std::move(source)), m_helpContext(0) {
  m_description = FillPlaceholders(text.templateText, text.values);
  if (!text.detail.empty()) m_description = FillPlaceholders(kDetailTemplate, {m_description, text.detail});
  m_composition = std::move(text);
}

void Error::SetDescription(std::string description) {
  m_description = std::move(description);
  m_composition.reset();
}

ComposedText ErrorText(std::string templateText, std::vector<std::string> values, std::string detail) {
  return ComposedText{std::move(templateText), std::move(values), std::move(detail)};
}

// One pass, so that a value holding "%2" is never filled in again.
std::string FillPlaceholders(const std::string& templateText, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(templateText.size());
  for (std::size_t i = 0; i < templateText.size(); ++i) {
    const char next = i + 1 < templateText.size() ? templateText[i + 1] : '\0';
    if (templateText[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
      out += values[static_cast<std::size_t>(next - '1')];
      ++i;
      continue;
    }
    out += templateText[i];
  }
  return out;
}

// Every number is shown as eight upper-case hex digits, so that the small
// runtime numbers read the same way as the HRESULT-style ones ("0x0000000D").
std::string FormatErrorNumber(int32_t number) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(number)));
  return buffer;
}

}  // namespace ostrel::platform
