// The start-year entries as the dialog reads them and shows them.
#include "periods/start_year_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::periods {
namespace {

TEST(StartYearEntryTest, TheYearsAFirstFillLaysOutAndLists) {
  struct Case {
    const char* entry;
    int32_t showYear;
    int32_t startYear;  // as the entry reads
    int32_t laidOut;    // in an empty period table
    int32_t listed;
  };
  const std::vector<Case> cases = {
      {"2009", 0, 2009, 2009, 2009},
      {"2009", 2011, 2009, 2009, 2011},
      {"", 0, 0, 2026, 2026},
      {"", 2011, 0, 2026, 2011},
      {"2009.6", 0, 2010, 2010, 2010},
      {"abc", 0, 0, 2026, 2026},
      {"2009x", 0, 2009, 2009, 2009},
      // Beyond 32 bits: no year, as a text that is no number (an overflow
      // here kept the dialog from opening).
      {"12345678901234567890", 0, 0, 2026, 2026},
      {"-99999999999", 2011, 0, 2026, 2011},
      {"2147483647", 0, 2147483647, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entry '") + c.entry + "', asked " + std::to_string(c.showYear));
    const int32_t startYear = StartYearOfEntry(c.entry);
    EXPECT_EQ(startYear, c.startYear);
    EXPECT_EQ(FirstYearToLayOut(startYear, 2026), c.laidOut);
    EXPECT_EQ(YearToList(c.showYear, startYear, 2026), c.listed);
  }
}

// The boxes show the profile's entries as they read, else the current year
// and the first period.
TEST(StartYearEntryTest, TheBoxesShowTheEntriesElseTheCurrentYearAndPeriodOne) {
  struct Case {
    const char* yearEntry;
    const char* periodEntry;
    const char* year;
    const char* period;
  };
  const std::vector<Case> cases = {
      {"2009", "3", "2009", "3"}, {"", "", "2026", "1"},  {" 2009 ", "13", " 2009 ", "13"},
      {"abc", "0", "abc", "0"},   {"", "5", "2026", "5"}, {"2011", "", "2011", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entries '") + c.yearEntry + "', '" + c.periodEntry + "'");
    EXPECT_EQ(StartYearToShow(c.yearEntry, 2026), c.year);
    EXPECT_EQ(StartPeriodToShow(c.periodEntry), c.period);
  }
}

}  // namespace
}  // namespace ostrel::periods
