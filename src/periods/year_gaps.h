// The days between fiscal years that no period covers. A gap is allowed (a
// company may leave a stretch of time out of its books), so it is no finding
// of the invariants checker, but it is worth showing to whoever checks an
// account set.
#pragma once

#include <cstdint>
#include <vector>

#include "periods/account_set_state.h"
#include "platform/date.h"

namespace ostrel::periods {

struct YearGap {
  int32_t yearBefore = 0;  // the year whose last period ends before the gap
  int32_t yearAfter = 0;   // the next stored year, whose first period starts after it
  platform::Date first;    // the first day no period covers (midnight)
  platform::Date last;     // the last such day (midnight)
  int64_t days = 0;        // last - first + 1

  friend bool operator==(const YearGap&, const YearGap&) = default;
};

// The gaps between each stored year and the next one, in year order: from the
// day after the year's latest end to the day before the next year's earliest
// start. Years without a dated row are passed over; overlaps are rule 2's
// concern and give no gap.
std::vector<YearGap> FindYearGaps(const std::vector<StoredPeriod>& periods);

}  // namespace ostrel::periods
