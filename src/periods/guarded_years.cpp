#include "periods/guarded_years.h"

#include "platform/text.h"

namespace ostrel::periods {

std::vector<int32_t> GuardedYears(const std::string& startYearText, const std::string& shownYearTag) {
  std::vector<int32_t> years{platform::RoundToInt32(platform::LeadingNumber(startYearText))};
  const int32_t shown = platform::RoundToInt32(platform::LeadingNumber(shownYearTag));
  if (shown != years.front()) years.push_back(shown);
  return years;
}

}  // namespace ostrel::periods
