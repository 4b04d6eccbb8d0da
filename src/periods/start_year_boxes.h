// The start-year and start-period boxes, now and as last saved, and whether
// closing the dialog would lose something.
#pragma once

#include <string>

namespace ostrel::periods {

// The start year and period as the boxes show them, now and as last saved
// (the boxes' tags).
struct StartYearBoxes {
  std::string year;
  std::string savedYear;
  std::string period;
  std::string savedPeriod;
};

// Whether closing the dialog would lose something: the dates differ from
// those last loaded or saved, or a box differs from its last saved value.
bool SettingsChanged(bool datesDiffer, const StartYearBoxes& boxes);

}  // namespace ostrel::periods
