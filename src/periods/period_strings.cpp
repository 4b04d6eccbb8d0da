/*
 * Packs start dates into digit strings without separators. Group supplies the month and day digits
 * to all three list builders and leans on PadTwo for the leading zero. The two builders that take
 * texts parse through DateOf, which turns a failed conversion into an absent date, so one bad text
 * doesn't stop the list.
 */
#include "periods/period_strings.h"

#include <cstdint>
#include <optional>

#include "platform/error.h"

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

// Skip: a text that is no date answers no date.
std::optional<platform::Date> DateOf(const std::string& text) {
  try {
    return platform::TextToDate(text);
  } catch (const platform::Error&) {
    return std::nullopt;
  }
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

std::string PeriodDateList(const std::vector<std::string>& startTexts) {
  std::string list;
  for (const std::string& text : startTexts) {
    if (const std::optional<platform::Date> date = DateOf(text))
      list += std::to_string(date->Year()) + Group(date->Month(), date->Day());
  }
  return list;
}

std::string MonthDayListOfTexts(const std::vector<std::string>& startTexts) {
  int32_t firstYear = 0;
  if (!startTexts.empty()) {
    // If this parse fails the base stays 0, and 1 February 2024 becomes "2429001" (2 + 12 * 2024,
    // then the day).
    if (const std::optional<platform::Date> first = DateOf(startTexts.front())) firstYear = first->Year();
  }
  std::string list;
  for (const std::string& text : startTexts) {
    if (const std::optional<platform::Date> date = DateOf(text)) {
      list += Group(date->Month() + 12 * (date->Year() - firstYear), date->Day());
    }
  }
  return list;
}

std::string PadTwo(const platform::Variant& value) {
  const std::string text = value.ToText();
  return CharacterCount(text) == 1 ? "0" + text : text;
}

}  // namespace ostrel::periods
