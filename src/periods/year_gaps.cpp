/*
 * Reduces the rows to one earliest start and one latest end per year, then compares each dated
 * year with the dated year before it. The ordered map puts the years in ascending order, so the
 * rows may arrive in any order.
 */
#include "periods/year_gaps.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace ostrel::periods {

std::vector<YearGap> FindYearGaps(const std::vector<StoredPeriod>& periods) {
  // Per year the earliest start and the latest end, as day numbers.
  struct Span {
    std::optional<int64_t> earliestStart;
    std::optional<int64_t> latestEnd;
  };
  std::map<int32_t, Span> years;
  for (const StoredPeriod& row : periods) {
    if (!row.year) continue;
    Span& span = years[*row.year];
    // Start and end are taken separately, so a row with only one of them still counts.
    if (row.start) {
      const int64_t day = row.start->DayNumber();
      span.earliestStart = span.earliestStart ? std::min(*span.earliestStart, day) : day;
    }
    if (row.end) {
      const int64_t day = row.end->DayNumber();
      span.latestEnd = span.latestEnd ? std::max(*span.latestEnd, day) : day;
    }
  }

  std::vector<YearGap> gaps;
  const std::pair<const int32_t, Span>* before = nullptr;
  for (const auto& entry : years) {
    // `before` stays on the last usable year: with 2022 undated, 2021 is compared with 2023.
    if (!entry.second.earliestStart || !entry.second.latestEnd) continue;
    if (before != nullptr) {
      const int64_t first = *before->second.latestEnd + 1;
      const int64_t last = *entry.second.earliestStart - 1;
      // A latest end on day 100 and a next start on day 104 give days 101 to 103, three in all; a
      // start on day 101 gives none.
      if (last >= first) {
        gaps.push_back(YearGap{before->first, entry.first, platform::Date::FromSerial(static_cast<double>(first)),
                               platform::Date::FromSerial(static_cast<double>(last)), last - first + 1});
      }
    }
    before = &entry;
  }
  return gaps;
}

}  // namespace ostrel::periods
