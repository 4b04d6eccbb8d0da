// The years a save guards against lost updates.
#include "periods/guarded_years.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::periods {
namespace {

TEST(GuardedYearsTest, GuardedYearsAreTheStartYearAndTheYearShownOnce) {
  EXPECT_EQ(GuardedYears("2009", "2010a"), (std::vector<int32_t>{2009, 2010}));
  EXPECT_EQ(GuardedYears("2009", "2009a"), (std::vector<int32_t>{2009}));
  EXPECT_EQ(GuardedYears("2009", ""), (std::vector<int32_t>{2009, 0}));
}

}  // namespace
}  // namespace ostrel::periods
