// What one save sends, statement by statement, on every engine: a save with
// nothing changed and one that rebuilds ICBal's check column. The counts are
// ceilings, so that a read or a round trip added to every save shows here
// before it shows in the benchmarks, and their number is the same whatever
// the number of stored years.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "dialog_fixture.h"
#include "support/statement_recorder.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

class SaveStatementsTest : public DialogEngineTest {
 protected:
  // The dialog opened on the calendar years 2008 ... 2007 + `years`, saved
  // twice unrecorded: the first save writes the entries the account set
  // lacks and makes the journal's table, the second finds what stays known
  // for the connection's life.
  bool StartOn(int years) {
    Start(GetParam());
    set->AddCalendarYearRange(2008, 2007 + years);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "1");
    if (!Open()) return false;
    return form->SavePro() && form->SavePro();
  }

  std::vector<std::string> RecordedSave() {
    StatementRecorder recorder;
    EXPECT_TRUE(form->SavePro());
    return recorder.Take();
  }

  static std::string Listing(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& sql : statements) text += sql + "\n";
    return text;
  }
};

TEST_P(SaveStatementsTest, ASaveSendsNoMoreThanItNeedsWhateverTheStoredYears) {
  struct Case {
    const char* name;
    std::function<void(TestAccountSet&)> before;  // done behind the dialog's back, unrecorded
    std::size_t sqlite;
    std::size_t postgres;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](TestAccountSet&) {}, 26, 27},
      // Another multiplier in ICBal: the save puts its own back.
      {"check column rebuilt",
       [](TestAccountSet& set) {
         auto connection = set.Open();
         connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 13));
       },
       33, 32},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(StartOn(2));
    row.before(*set);
    const std::vector<std::string> few = RecordedSave();
    const std::size_t ceiling = GetParam() == Engine::SQLite ? row.sqlite : row.postgres;
    EXPECT_LE(few.size(), ceiling) << Listing(few);

    ASSERT_TRUE(StartOn(40));
    row.before(*set);
    const std::vector<std::string> many = RecordedSave();
    // The years asked for by name are one more (2010, a neighbour of 2009),
    // in the same statements.
    EXPECT_EQ(few.size(), many.size()) << "2 stored years:\n" << Listing(few) << "40 stored years:\n" << Listing(many);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveStatementsTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
