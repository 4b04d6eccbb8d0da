// The ten profile entries an open ledger's save writes (LedgerValues,
// periods/ledger_values.h), in the order it writes them: the one list of
// them, which every reader of what a save wrote takes its keys from.
#pragma once

#include <array>
#include <cstddef>

namespace ostrel::periods {

struct LedgerKey {
  const char* category;
  const char* key;
};

// Positions in kLedgerKeys, so that a value is paired with its key by name.
enum class LedgerKeyIndex : std::size_t {
  GlYearDifference,
  GlStartYear,
  GlStartPeriod,
  GlPeriodByMonth,
  GlPeriodCount,
  PaPeriodCount,
  PaStartYear,
  PaStartPeriod,
  PaPeriodByMonth,
  GlPeriodDates,
};

// The ledger's three entries that "PA" mirrors are followed there by the
// calendar-month flag, and the MonthDayList goes to "GL" last.
inline constexpr std::array<LedgerKey, 10> kLedgerKeys = {{
    {"GL", "YearDifference"},
    {"GL", "StartYear"},
    {"GL", "StartPeriod"},
    {"GL", "PeriodByMonth"},
    {"GL", "PeriodCount"},
    {"PA", "PeriodCount"},
    {"PA", "StartYear"},
    {"PA", "StartPeriod"},
    {"PA", "PeriodByMonth"},
    {"GL", "PeriodDates"},
}};

constexpr const LedgerKey& KeyOf(LedgerKeyIndex index) {
  return kLedgerKeys[static_cast<std::size_t>(index)];
}

}  // namespace ostrel::periods
