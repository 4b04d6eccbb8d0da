// What the ledger's profile entries say after a save of an open ledger, and
// the rules of what a save writes and reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "periods/ledger_keys.h"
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

// The ledger's start year as its profile entry reads: the whole number it
// begins with, 0 when it names none or one beyond 32 bits.
int32_t StartYearOfEntry(const std::string& entry);

// What the start-year and start-period boxes show from the profile's
// entries: the entry as it reads, else the current year and period 1.
std::string StartYearToShow(const std::string& entry, int32_t currentYear);
std::string StartPeriodToShow(const std::string& entry);

// The year the period updater lays out in an empty period table: the
// ledger's start year, else the current year.
int32_t FirstYearToLayOut(int32_t startYear, int32_t currentYear);

// The year the tree is listed from and shows after the first fill: the year
// asked for, else the ledger's start year, else the current year.
int32_t YearToList(int32_t showYear, int32_t startYear, int32_t currentYear);

// The years whose stored periods a save must find as it last saw them: the
// start year and the year shown (a tag like "2009a"), each once.
std::vector<int32_t> GuardedYears(const std::string& startYearText, const std::string& shownYearTag);

}  // namespace ostrel::periods
