// Whether closing the dialog would lose the dates or a box's value.
#include "periods/start_year_boxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::periods {
namespace {

TEST(StartYearBoxesTest, ClosingAsksWhenTheDatesOrABoxChanged) {
  struct Case {
    const char* name;
    bool datesDiffer;
    StartYearBoxes boxes;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"nothing", false, {"2009", "2009", "1", "1"}, false},
      {"the dates", true, {"2009", "2009", "1", "1"}, true},
      {"the start year", false, {"2010", "2009", "1", "1"}, true},
      {"the start period", false, {"2009", "2009", "3", "1"}, true},
      {"the same year in another text", false, {"2009", "2009.0", "1", "1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsChanged(c.datesDiffer, c.boxes), c.changed);
  }
}

}  // namespace
}  // namespace ostrel::periods
