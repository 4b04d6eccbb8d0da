// What the ledger's profile entries say after a save of an open ledger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "periods/ledger_keys.h"
#include "periods/start_year_boxes.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::periods {

// The start year's periods as the ledger's entries describe them: the count
// (also the check column's multiplier), the MonthDayList and the
// calendar-month flag.
struct StartYearPeriods {
  int32_t count = 0;
  std::string monthDays;
  int16_t byMonth = 0;
};

// The start year's periods as `year`'s stored starts describe them.
StartYearPeriods DescribeStoredYear(const std::vector<platform::Date>& starts, int32_t year);

// One profile entry a save writes.
struct LedgerEntry {
  const char* category;
  const char* key;
  platform::Variant value;
  friend bool operator==(const LedgerEntry&, const LedgerEntry&) = default;
};

// The ten entries of an open ledger's save, those of kLedgerKeys
// (periods/ledger_keys.h) in its order, which is the order they are written;
// every value is formed before the first is written, so a year that is no
// number fails before anything is written. The ledger's three entries that
// "PA" mirrors are followed there by the calendar-month flag, and the
// MonthDayList goes to "GL" last.
std::vector<LedgerEntry> LedgerValues(const StartYearBoxes& boxes, const StartYearPeriods& startYear);

}  // namespace ostrel::periods
