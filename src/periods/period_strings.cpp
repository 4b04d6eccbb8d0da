#include "periods/period_strings.h"

#include <cstddef>
#include <cstdint>

namespace ostrel::periods {

namespace {

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char byte : text) {
    // UTF-8 continuation bytes have 10 as their top two bits; skipping them makes a three-byte
    // ideograph count once.
    if ((byte & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

std::string Group(int32_t month, int32_t day) {
  return PadTwo(platform::Variant(month)) + PadTwo(platform::Variant(day));
}

}  // namespace

std::string MonthDayList(const std::vector<platform::Date>& starts) {
  if (starts.empty()) return {};
  // Starts of 1 December 2023 and 1 January 2024 give "12011301", since the second month becomes 1
  // + 12.
  const int32_t firstYear = starts.front().Year();
  std::string list;
  for (const platform::Date& start : starts)
    list += Group(start.Month() + 12 * (start.Year() - firstYear), start.Day());
  return list;
}

std::string PeriodDateList(const std::vector<platform::Date>& starts) {
  std::string list;
  for (const platform::Date& start : starts) list += std::to_string(start.Year()) + Group(start.Month(), start.Day());
  return list;
}

std::string PadTwo(const platform::Variant& value) {
  const std::string text = value.ToText();
  return CharacterCount(text) == 1 ? "0" + text : text;
}

}  // namespace ostrel::periods
