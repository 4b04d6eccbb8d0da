#include "periods/period_strings.h"

namespace ostrel::periods {

namespace {

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

std::string MonthDayList(const std::vector<platform::Date>& starts) {
  if (starts.empty()) return {};
  const int firstYear = starts.front().Year();
  std::string list;
  for (const platform::Date& start : starts) {
    list += TwoDigits(start.Month() + 12 * (start.Year() - firstYear)) + TwoDigits(start.Day());
  }
  return list;
}

}  // namespace ostrel::periods
