// A period's span as the periods are stored: its end is the day before the
// next period's start, the last period's the day before the first start's
// anniversary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {

struct PeriodSpan {
  platform::Date start;
  platform::Date end;
  int64_t days = 0;  // start and end included
};

// The span of `period` (1 the first) of start dates given as texts, one per
// period; absent when the period does not exist or a text it needs is no date.
std::optional<PeriodSpan> SpanOf(const std::vector<std::string>& startTexts, int32_t period);

}  // namespace ostrel::periods
