// The account-set reader on real databases of both engines: each field the
// invariants checker judges is read as stored, a save's read is bounded to
// the years it can change, and ICBal's check formula is read as each engine
// stores it.
#include "contracts/account_set_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "periods/invariants.h"
#include "platform/date.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

using testing::TestAccountSet;

class AccountSetReaderTest : public testing::EngineTest {
 protected:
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

// Each field the checker judges, changed in the database alone: the reader
// hands on exactly that change (the rules themselves are the invariants
// checker's, tested in tests/periods).
TEST_P(AccountSetReaderTest, EachFieldIsReadAsStored) {
  struct Case {
    const char* name;
    std::function<void(TestAccountSet&)> change;
    std::function<bool(const periods::AccountSetState&)> read;
  };
  const auto row = [](const periods::AccountSetState& state, int32_t year, int32_t period) {
    for (const periods::StoredPeriod& stored : state.periods) {
      if (stored.year == year && stored.period == period) return stored;
    }
    return periods::StoredPeriod{};
  };
  const auto day = [](const char* text) { return platform::TextToDate(text); };
  const std::vector<Case> cases = {
      {"a start set to Null",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
       },
       [&](const auto& state) { return !row(state, 2010, 3).start && row(state, 2010, 3).end == day("2010-03-31"); }},
      {"an end moved",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2009 AND FPeriod = 12",
                           {"2010-01-14 00:00:00"});
       },
       [&](const auto& state) {
         return row(state, 2009, 12).end == day("2010-01-14") && row(state, 2009, 12).start == day("2009-12-01");
       }},
      {"a period renumbered",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FPeriod = 13 WHERE FYear = 2010 AND FPeriod = 12");
       },
       [&](const auto& state) {
         return row(state, 2010, 13).start == day("2010-12-01") && !row(state, 2010, 12).start;
       }},
      {"a year renumbered",
       [](TestAccountSet& s) { s.Open()->Execute("UPDATE t_PeriodDate SET FYear = 2011 WHERE FYear = 2010"); },
       [&](const auto& state) { return row(state, 2011, 1).start == day("2010-01-01") && !row(state, 2010, 1).start; }},
      {"Closed", [](TestAccountSet& s) { s.SetProfile("GL", "Closed", "1"); },
       [](const auto& state) { return state.ledger.closed == "1" && state.ledger.IsClosed(); }},
      {"StartYear", [](TestAccountSet& s) { s.SetProfile("GL", "StartYear", "2010"); },
       [](const auto& state) { return state.ledger.startYear == "2010"; }},
      {"StartPeriod", [](TestAccountSet& s) { s.SetProfile("GL", "StartPeriod", "7"); },
       [](const auto& state) { return state.ledger.startPeriod == "7"; }},
      {"PeriodCount", [](TestAccountSet& s) { s.SetProfile("GL", "PeriodCount", "0"); },
       [](const auto& state) { return state.ledger.periodCount == "0"; }},
      {"PeriodDates", [](TestAccountSet& s) { s.SetProfile("GL", "PeriodDates", "0101"); },
       [](const auto& state) { return state.ledger.periodDates == "0101"; }},
      {"PeriodByMonth", [](TestAccountSet& s) { s.SetProfile("GL", "PeriodByMonth", "1"); },
       [](const auto& state) { return state.ledger.periodByMonth == "1"; }},
      {"an entry of another category is no ledger entry",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_SystemProfile SET FCategory = 'PA' WHERE FCategory = 'GL' AND FKey = 'StartYear'");
       },
       [](const auto& state) { return !state.ledger.startYear && state.ledger.periodCount; }},
      {"a Null entry is none",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_SystemProfile SET FValue = NULL WHERE FCategory = 'GL' AND FKey = 'PeriodCount'");
       },
       [](const auto& state) { return !state.ledger.periodCount && state.ledger.startYear == "2009"; }},
      {"the index on FCheck dropped", [](TestAccountSet& s) { s.Open()->Execute("DROP INDEX idx_icbal_FCheck"); },
       [](const auto& state) {
         return !state.balance.indexExists && state.balance.tableExists && !state.balance.formula.empty();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = testing::ConsistentAccountSet(GetParam());
    ASSERT_FALSE(c.read(ReadAccountSetState(*set->Open())));
    c.change(*set);
    const periods::AccountSetState state = ReadAccountSetState(*set->Open());
    EXPECT_TRUE(c.read(state));
    EXPECT_EQ(state.periods.size(), 24u);
  }
}

// A save's read: the years asked for, the start year the ledger names and
// each one's stored neighbours, and a period 13 found where no row of those
// has one.
TEST_P(AccountSetReaderTest, ABoundedReadTakesTheYearsASaveCanChange) {
  auto set = testing::ConsistentAccountSet(GetParam());
  set->AddCalendarYears({2011, 2012, 2013, 2014});
  const auto yearsOf = [](const periods::AccountSetState& state) {
    std::vector<int32_t> years;
    for (const periods::StoredPeriod& row : state.periods) {
      if (std::find(years.begin(), years.end(), *row.year) == years.end()) years.push_back(*row.year);
    }
    std::sort(years.begin(), years.end());
    return years;
  };
  periods::AccountSetState state = ReadAccountSetState(*set->Open(), {2012});
  EXPECT_EQ(yearsOf(state), (std::vector<int32_t>{2009, 2010, 2011, 2012, 2013}));
  EXPECT_EQ(state.period13Stored, false);
  EXPECT_EQ(state.ledger.startYear, "2009");
  EXPECT_EQ(state.balance.formula, "fyear*12+fperiod");

  set->Open()->Execute("UPDATE t_PeriodDate SET FPeriod = 13 WHERE FYear = 2014 AND FPeriod = 12");
  state = ReadAccountSetState(*set->Open(), {2012});
  EXPECT_EQ(yearsOf(state), (std::vector<int32_t>{2009, 2010, 2011, 2012, 2013}));
  EXPECT_EQ(state.period13Stored, true);
  // The caller's own answer spares the probe.
  EXPECT_EQ(ReadAccountSetState(*set->Open(), {2012}, false).period13Stored, false);
  // A whole read tells by its rows.
  EXPECT_FALSE(ReadAccountSetState(*set->Open()).period13Stored.has_value());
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
