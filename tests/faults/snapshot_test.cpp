// The snapshot tells states apart: every change a torn save could leave in
// ICBal shows, in the row texts and in the checksum alike, and a state read
// twice equals itself.
#include "snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "contracts/database.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

class SnapshotTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    set = TestAccountSet::Create(GetParam());
    set->AddCalendarYear(2009);
    set->AddBalanceRows(2009, 24);
  }
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(SnapshotTest, EveryChangeOfABalanceRowShows) {
  const struct {
    const char* what;
    const char* change;
  } cases[] = {
      {"an amount changed", "UPDATE ICBal SET FDebit = FDebit + 0.0001 WHERE FAccountID = 3"},
      // The total stays the same: counts and sums would miss it.
      {"an amount moved between rows",
       "UPDATE ICBal SET FCredit = FCredit + CASE FAccountID WHEN 3 THEN 5 ELSE -5 END WHERE FAccountID IN (3, 4)"},
      {"two rows' periods swapped", "UPDATE ICBal SET FPeriod = 7 - FPeriod WHERE FPeriod IN (3, 4)"},
      {"a currency changed", "UPDATE ICBal SET FCurrencyID = 3 WHERE FAccountID = 5"},
      {"a row lost", "DELETE FROM ICBal WHERE FAccountID = 6"},
  };
  for (const BalanceDetail detail : {BalanceDetail::Rows, BalanceDetail::Checksum}) {
    for (const auto& row : cases) {
      SCOPED_TRACE(std::string(row.what) + (detail == BalanceDetail::Rows ? ", rows" : ", checksum"));
      auto connection = set->Open();
      const AccountSnapshot before = TakeSnapshot(*connection, detail);
      EXPECT_EQ(TakeSnapshot(*connection, detail), before) << "the same state read twice";
      {
        contracts::Transaction change(*connection);  // rolls back when it ends
        connection->Execute(row.change);
        EXPECT_FALSE(TakeSnapshot(*connection, detail) == before) << "the change did not show";
      }
      EXPECT_EQ(TakeSnapshot(*connection, detail), before) << "undoing the change did not give the state back";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SnapshotTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
