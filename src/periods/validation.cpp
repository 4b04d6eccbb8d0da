#include "periods/validation.h"

#include <cmath>
#include <cstddef>

#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::periods {

std::optional<StartDateProblem> CheckStartDates(const std::vector<platform::Date>& starts) {
  if (starts.empty()) return std::nullopt;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (platform::DaysBetween(starts[i - 1], starts[i]) <= 0) {
      return StartDateProblem{StartDateProblem::Kind::NotLater, static_cast<int32_t>(i + 1)};
    }
  }
  const platform::Date& first = starts.front();
  const platform::Date anniversary = platform::Anniversary(first);
  if (anniversary <= starts.back()) return StartDateProblem{StartDateProblem::Kind::PastAYear, 0};
  return std::nullopt;
}

std::optional<StartYearProblem> CheckStartYear(int32_t count, const std::string& startPeriodText) {
  if (count == 0) return StartYearProblem::NoPeriods;
  if (count != 12 && count != 13) return StartYearProblem::NotTwelveOrThirteen;
  // Stays 0 when the conversion throws, which the range test below then refuses.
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
