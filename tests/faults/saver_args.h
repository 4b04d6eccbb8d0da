// The arguments of the scripted saver (fault_saver.cpp) for one save.
#pragma once

#include <string>
#include <vector>

namespace ostrel::testing {

// The list has eight entries in a fixed order, the program from OSTREL_FAULT_SAVER first. Defaults
// are written out as well, so a caller that omits them still passes "10000" and "-" in their
// places.
inline std::vector<std::string> SaverArgs(const std::string& context, const std::string& connectString, int row,
                                          const std::string& date, int periodSteps, int lockTimeoutMs = 10000,
                                          const std::string& layout = "-") {
  return {OSTREL_FAULT_SAVER,
          context,
          connectString,
          std::to_string(row),
          date,
          std::to_string(periodSteps),
          std::to_string(lockTimeoutMs),
          layout};
}

}  // namespace ostrel::testing
