// The years a save guards against lost updates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::periods {

// The years whose stored periods a save must find as it last saw them: the
// start year and the year shown (a tag like "2009a"), each once.
std::vector<int32_t> GuardedYears(const std::string& startYearText, const std::string& shownYearTag);

}  // namespace ostrel::periods
