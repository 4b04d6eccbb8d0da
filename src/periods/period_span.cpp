#include "periods/period_span.h"

namespace ostrel::periods {

std::optional<PeriodSpan> SpanOf(const std::vector<std::string>& startTexts, int32_t period) {
  const auto count = static_cast<int32_t>(startTexts.size());
  if (period < 1 || period > count) return std::nullopt;
  const auto text = [&startTexts](int32_t p) -> const std::string& {
    return startTexts[static_cast<std::size_t>(p - 1)];
  };
  const std::optional<platform::Date> start = platform::TryTextToDate(text(period));
  if (!start) return std::nullopt;
  std::optional<platform::Date> end;
  if (period < count) {
    if (const std::optional<platform::Date> next = platform::TryTextToDate(text(period + 1))) end = next->AddDays(-1);
  } else if (const std::optional<platform::Date> first = platform::TryTextToDate(text(1))) {
    end = platform::Anniversary(*first).AddDays(-1);
  }
  if (!end) return std::nullopt;
  return PeriodSpan{*start, *end, platform::DaysBetween(*start, *end) + 1};
}

}  // namespace ostrel::periods
