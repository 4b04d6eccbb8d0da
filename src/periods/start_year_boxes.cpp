#include "periods/start_year_boxes.h"

namespace ostrel::periods {

bool SettingsChanged(bool datesDiffer, const StartYearBoxes& boxes) {
  return datesDiffer || boxes.year != boxes.savedYear || boxes.period != boxes.savedPeriod;
}

}  // namespace ostrel::periods
