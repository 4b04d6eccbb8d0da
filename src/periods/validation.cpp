#include "periods/validation.h"

#include <cmath>

#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::periods {

std::optional<StartDateProblem> CheckStartDates(const std::vector<std::string>& startTexts) {
  const auto count = static_cast<int32_t>(startTexts.size());
  const auto text = [&startTexts](int32_t period) -> const std::string& {
    return startTexts.at(static_cast<std::size_t>(period - 1));
  };
  for (int32_t p = 2; p <= count; ++p) {
    const platform::Date prev = platform::TextToDate(text(p - 1));
    const platform::Date cur = platform::TextToDate(text(p));
    if (platform::DaysBetween(prev, cur) <= 0) return StartDateProblem{StartDateProblem::Kind::NotLater, p};
  }
  const platform::Date first = platform::TextToDate(text(1));
  const platform::Date last = platform::TextToDate(text(count));
  const platform::Date anniversary = platform::Anniversary(first);
  if (anniversary <= last) return StartDateProblem{StartDateProblem::Kind::PastAYear, 0};
  return std::nullopt;
}

std::optional<StartYearProblem> CheckStartYear(int32_t count, const std::string& startPeriodText) {
  if (count == 0) return StartYearProblem::NoPeriods;
  if (count != 12 && count != 13) return StartYearProblem::NotTwelveOrThirteen;
  double startPeriod = 0;
  try {
    startPeriod = platform::ToDouble(startPeriodText);
  } catch (const platform::Error&) {
  }
  if (startPeriod < 1 || startPeriod > count || startPeriod != std::floor(startPeriod)) {
    return StartYearProblem::StartPeriodOutside;
  }
  return std::nullopt;
}

bool StartYearPastLastStored(int32_t year, std::optional<double> lastStored) {
  return year != 0 && lastStored && year > *lastStored;
}

}  // namespace ostrel::periods
