/*
 * Expands numbered placeholders in a single walk over the template, copying other characters
 * through and appending the text of the value each placeholder names.
 */
#include "host/msg_formatter.h"

#include "platform/error.h"

namespace ostrel::host {

namespace {

// A plain range test works for the negative char values that UTF-8 bytes can have, which
// std::isdigit does not accept.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string MsgFormatter::FormatMsg(const std::string& templateText, std::vector<platform::Variant>& values) {
  std::string result;
  result.reserve(templateText.size());
  std::size_t i = 0;
  while (i < templateText.size()) {
    if (templateText[i] != '%' || i + 1 >= templateText.size() || !IsDigit(templateText[i + 1])) {
      result += templateText[i++];
      continue;
    }
    std::size_t end = i + 1;
    // All following digits belong to the number: "%12" asks for value 12, not for value 1 followed
    // by "2".
    while (end < templateText.size() && IsDigit(templateText[end])) {
      ++end;
    }
    const std::string digits = templateText.substr(i + 1, end - i - 1);
    // Anything longer than the number of values can hold names no element.
    std::size_t k = digits.size() > 9 ? values.size() + 1 : std::stoul(digits);
    // k is checked before the subtraction below, since k = 0 would wrap the unsigned index.
    if (k == 0 || k > values.size()) {
      throw platform::Error(platform::kErrSubscript,
                            "占位符 %" + digits + " 没有对应的值（共 " + std::to_string(values.size()) + " 个）",
                            "MsgFormatter");
    }
    result += values[k - 1].ToText();
    i = end;
  }
  return result;
}

}  // namespace ostrel::host
