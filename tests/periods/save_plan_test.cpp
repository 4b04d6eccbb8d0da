// What a save does, decided from what the dialog shows.
#include "periods/save_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::periods {
namespace {

// The period commit follows datesDiffer alone, while the start-year check and the ledger entries
// depend on the ledger being open. An empty grid sets the refusal flag, yet the other flags are
// still worked out as for an open ledger with unchanged dates.
TEST(SavePlanTest, EachStepFollowsTheGridTheDatesAndTheLedger) {
  struct Case {
    const char* name;
    bool gridHasPeriods;
    bool datesDiffer;
    bool closed;
    SavePlan plan;
  };
  const std::vector<Case> cases = {
      {"open ledger, dates changed", true, true, false, {false, true, true, true, true}},
      {"open ledger, dates as stored", true, false, false, {false, true, true, false, true}},
      {"closed ledger, dates changed", true, true, true, {false, true, false, true, false}},
      // Nothing would be written, so nothing needs to be as last seen.
      {"closed ledger, dates as stored", true, false, true, {false, false, false, false, false}},
      {"empty grid", false, false, false, {true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavePlan plan = PlanSave(c.gridHasPeriods, c.datesDiffer, c.closed);
    EXPECT_EQ(plan.refuseEmptyGrid, c.plan.refuseEmptyGrid);
    EXPECT_EQ(plan.compareWithStored, c.plan.compareWithStored);
    EXPECT_EQ(plan.checkStartYear, c.plan.checkStartYear);
    EXPECT_EQ(plan.commitPeriods, c.plan.commitPeriods);
    EXPECT_EQ(plan.writeLedgerEntries, c.plan.writeLedgerEntries);
    // The comparison with the stored state is due exactly when something would be written. An open
    // ledger writes its entries even with unchanged dates; a closed one writes only when the
    // periods are committed.
    EXPECT_EQ(SaveWrites(plan.commitPeriods, c.closed), c.plan.compareWithStored);
  }
}

TEST(SavePlanTest, ValidationTheClosedEntry) {
  EXPECT_TRUE(StartsAreValidated(false, false));
  EXPECT_TRUE(StartsAreValidated(true, false));
  EXPECT_TRUE(StartsAreValidated(true, true));
  EXPECT_FALSE(StartsAreValidated(false, true)) << "calendar months of an open ledger are taken as they are";
  // Only the exact text "1" means closed. The entry is neither trimmed nor read as a number, so "
  // 1" and "01" count as open.
  for (const char* entry : {"0", "01", " 1", "", "1 ", "True"}) {
    // The quotes make the empty and blank-padded entries visible in a failure message.
    SCOPED_TRACE(std::string("'") + entry + "'");
    EXPECT_FALSE(LedgerIsClosed(entry));
  }
  EXPECT_TRUE(LedgerIsClosed("1"));
}

}  // namespace
}  // namespace ostrel::periods
