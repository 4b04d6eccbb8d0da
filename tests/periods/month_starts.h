// Start dates on the firsts of consecutive months, as dates and as the grid's
// texts, for the period engine's tables.
#pragma once

#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

// The firsts of `count` months from month `first` of `year` (13 is January of
// the next year).
inline std::vector<platform::Date> FirstsOfMonths(int year, int first, int count) {
  std::vector<platform::Date> dates;
  for (int i = 0; i < count; ++i) dates.push_back(platform::Date::FromYmd(year, first + i, 1));
  return dates;
}

inline std::vector<std::string> Texts(const std::vector<platform::Date>& dates) {
  std::vector<std::string> texts;
  for (const platform::Date& date : dates) texts.push_back(platform::DateToText(date));
  return texts;
}

// The same firsts as the grid's texts.
inline std::vector<std::string> FirstOfMonths(int year, int first, int count) {
  return Texts(FirstsOfMonths(year, first, count));
}

// The 13-period calendar year's starts as texts: the firsts of the months,
// then 31 December.
inline std::vector<std::string> Calendar13(int year) {
  std::vector<std::string> texts = FirstOfMonths(year, 1, 12);
  texts.push_back(platform::DateToText(platform::Date::FromYmd(year, 12, 31)));
  return texts;
}

}  // namespace ostrel::periods
