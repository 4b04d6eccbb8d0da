// The ledger's start-year entries as the dialog reads them: the year they
// name, what the boxes show, and the years a first fill lays out and lists.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::periods {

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

}  // namespace ostrel::periods
