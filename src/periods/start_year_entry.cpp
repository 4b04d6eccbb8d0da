#include "periods/start_year_entry.h"

#include <cmath>

#include "platform/text.h"

namespace ostrel::periods {

int32_t StartYearOfEntry(const std::string& entry) {
  // A number no year can be (a stored "12345678901234567890") names no start
  // year either: failing on it kept the dialog from ever opening, so that the
  // entry could not be corrected where it is set.
  const double number = platform::LeadingNumber(entry);
  if (!(std::fabs(number) < 2147483647.5)) return 0;
  return platform::RoundToInt32(number);
}

std::string StartYearToShow(const std::string& entry, int32_t currentYear) {
  return entry.empty() ? std::to_string(currentYear) : entry;
}

std::string StartPeriodToShow(const std::string& entry) {
  return entry.empty() ? std::string("1") : entry;
}

int32_t FirstYearToLayOut(int32_t startYear, int32_t currentYear) {
  return startYear != 0 ? startYear : currentYear;
}

int32_t YearToList(int32_t showYear, int32_t startYear, int32_t currentYear) {
  return showYear != 0 ? showYear : FirstYearToLayOut(startYear, currentYear);
}

}  // namespace ostrel::periods
