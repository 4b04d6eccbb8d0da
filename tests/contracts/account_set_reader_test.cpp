// The account-set reader on real databases of both engines: what it reads
// lets the invariants checker find one broken rule per row of the table, and
// ICBal's check formula is read as each engine stores it.
#include "contracts/account_set_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "periods/invariants.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

using periods::Rule;
using testing::TestAccountSet;

// Each test builds a consistent account set for the engine in GetParam(), reads it with
// ReadAccountSetState and asserts on that state or on what CheckAccountSet finds in it. Damage is
// done in the database itself, by SQL or through the set's helpers, so a finding shows that the
// reader carried the fault into the state. Sets are built inside the tests and shared by none of
// them.
class AccountSetReaderTest : public testing::EngineTest {
 protected:
  // The temporary connection lives until the end of the return expression, so it outlasts both the
  // read and the check.
  static std::vector<periods::Finding> Findings(const TestAccountSet& set) {
    return periods::CheckAccountSet(ReadAccountSetState(*set.Open()));
  }

  // The dialect supplies the statements, since each engine alters a computed column its own way;
  // multiplier is the factor applied to fyear in the check formula.
  static void Rebuild(const TestAccountSet& set, int32_t multiplier) {
    auto connection = set.Open();
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, multiplier));
  }
};

TEST_P(AccountSetReaderTest, ConsistentAccountSetReadsBackWhole) {
  auto set = testing::ConsistentAccountSet(GetParam());
  const periods::AccountSetState state = ReadAccountSetState(*set->Open());
  EXPECT_EQ(state.periods.size(), 24u);
  EXPECT_EQ(state.ledger.startYear, "2009");
  EXPECT_FALSE(state.ledger.IsClosed());
  EXPECT_TRUE(state.balance.tableExists);
  // One literal serves both engines, so the reader has to bring their stored spellings to this
  // form: lower case, without blanks or outer parentheses.
  EXPECT_EQ(state.balance.formula, "fyear*12+fperiod");
  EXPECT_EQ(periods::Describe(periods::CheckAccountSet(state)), "");
}

TEST_P(AccountSetReaderTest, OneBrokenAccountSetPerRule) {
  struct Case {
    const char* name;
    std::function<void(TestAccountSet&)> breakIt;
    // Rule, year and period locate the first finding expected; a 0 stands where the finding has no
    // period or, for the balance check, no year either.
    Rule rule;
    int32_t year;
    int32_t period;
  };
  const std::vector<Case> cases = {
      {"a Null start in 2010",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
       },
       Rule::YearPeriods, 2010, 3},
      {"2009's last period ends inside 2010",
       [](TestAccountSet& s) {
         // The fault lies between two years, and it is reported at the earlier side, 2009/12, not
         // at the first period of 2010.
         s.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2009 AND FPeriod = 12",
                           {"2010-01-14 00:00:00"});
       },
       Rule::AcrossYears, 2009, 12},
      {"PeriodCount 0", [](TestAccountSet& s) { s.SetProfile("GL", "PeriodCount", "0"); }, Rule::LedgerEntries, 2009,
       0},
      {"FCheck rebuilt with 13 for 12 periods", [](TestAccountSet& s) { Rebuild(s, 13); }, Rule::BalanceCheck, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set for each row keeps one row's damage out of the next.
    auto set = testing::ConsistentAccountSet(GetParam());
    c.breakIt(*set);
    const std::vector<periods::Finding> findings = Findings(*set);
    // front() on an empty vector is undefined, so the test stops here if nothing was found.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().rule, c.rule) << periods::Describe(findings);
    EXPECT_EQ(findings.front().year, c.year) << periods::Describe(findings);
    EXPECT_EQ(findings.front().period, c.period) << periods::Describe(findings);
  }
}

TEST_P(AccountSetReaderTest, CheckFormulaAsEachEngineStoresIt) {
  auto set = testing::ConsistentAccountSet(GetParam());
  Rebuild(*set, 13);
  EXPECT_EQ(ReadAccountSetState(*set->Open()).balance.formula, "fyear*13+fperiod");
  // This replaces the check just rebuilt with 13, and a factor of 0 must still be read back as
  // written.
  Rebuild(*set, 0);
  EXPECT_EQ(ReadAccountSetState(*set->Open()).balance.formula, "fyear*0+fperiod");

  // A plain column named FCheck is no computed check.
  auto connection = set->Open();
  // The index goes first because SQLite refuses to drop a column that an index uses.
  connection->ExecuteBatch({{"DROP INDEX IF EXISTS idx_icbal_FCheck", {}},
                            {"ALTER TABLE ICBal DROP COLUMN FCheck", {}},
                            {"ALTER TABLE ICBal ADD COLUMN FCheck integer", {}}});
  periods::AccountSetState state = ReadAccountSetState(*connection);
  EXPECT_TRUE(state.balance.tableExists);
  EXPECT_EQ(state.balance.formula, "");

  // Without ICBal there is no check to break.
  set->DropTable("ICBal");
  state = ReadAccountSetState(*set->Open());
  EXPECT_FALSE(state.balance.tableExists);
  EXPECT_EQ(periods::Describe(periods::CheckAccountSet(state)), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountSetReaderTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
