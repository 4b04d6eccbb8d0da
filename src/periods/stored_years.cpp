#include "periods/stored_years.h"

#include <algorithm>
#include <limits>

namespace ostrel::periods {

std::map<int32_t, std::vector<const StoredPeriod*>> StoredYears(const std::vector<StoredPeriod>& periods) {
  std::map<int32_t, std::vector<const StoredPeriod*>> years;
  for (const StoredPeriod& row : periods) {
    if (row.year) years[*row.year].push_back(&row);
  }
  for (auto& [year, rows] : years) {
    std::stable_sort(rows.begin(), rows.end(), [](const StoredPeriod* a, const StoredPeriod* b) {
      return a->period.value_or(std::numeric_limits<int32_t>::min()) <
             b->period.value_or(std::numeric_limits<int32_t>::min());
    });
  }
  return years;
}

}  // namespace ostrel::periods
