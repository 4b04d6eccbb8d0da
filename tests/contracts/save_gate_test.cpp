// The gate on real databases of both engines: a save's plan (rows and entries
// written inside a SaveScope) that breaks a rule is found before COMMIT and
// nothing of it stays; a breach the account set already had never blocks; and
// what the gate reads does not grow with the stored years.
#include "contracts/save_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/account_set_reader.h"
#include "contracts/dialect.h"
#include "contracts/save_scope.h"
#include "periods/invariants.h"
#include "support/account_sets.h"
#include "support/query_plan.h"
#include "support/statement_recorder.h"

namespace ostrel::contracts {
namespace {

using periods::Rule;
using testing::TestAccountSet;

void Set(Connection& c, const char* key, const std::string& value) {
  c.Execute("UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = 'GL' AND FKey = ?", {value, key});
}

void SetPeriod(Connection& c, int year, int period, const char* start, const char* end) {
  c.Execute("UPDATE t_PeriodDate SET FStartDate = ?, FEndDate = ? WHERE FYear = ? AND FPeriod = ?",
            {std::string(start) + " 00:00:00", std::string(end) + " 00:00:00", year, period});
}

void AddPeriod(Connection& c, int year, int period, const char* start, const char* end) {
  c.Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
            {year, period, std::string(start) + " 00:00:00", std::string(end) + " 00:00:00"});
}

class SaveGateTest : public testing::EngineTest {
 protected:
  // Runs `plan` as a save of `years` would: inside a SaveScope, the gate made
  // once the lock is held and asked before COMMIT. Commits only when the gate
  // finds nothing new; answers what it found.
  static std::vector<periods::Finding> Save(TestAccountSet& set, const std::vector<int32_t>& years,
                                            const std::function<void(Connection&)>& plan) {
    auto connection = set.Open();
    SaveScope scope(*connection, set.ConnectString());
    SaveGate gate(*connection, years);
    plan(*connection);
    std::vector<periods::Finding> found = gate.NewFindings();
    if (found.empty()) scope.Commit();
    return found;
  }

  static std::string Stored(const TestAccountSet& set) {
    periods::AccountSetState state = ReadAccountSetState(*set.Open());
    std::string text = periods::Describe(periods::CheckAccountSet(state));
    for (const auto& row : state.periods) {
      text += std::to_string(*row.year) + "/" + std::to_string(*row.period) + " " +
              std::to_string(row.start ? row.start->DayNumber() : 0) + "-" +
              std::to_string(row.end ? row.end->DayNumber() : 0) + ";";
    }
    for (const auto* entry :
         {&state.ledger.startYear, &state.ledger.periodCount, &state.ledger.periodDates, &state.ledger.periodByMonth}) {
      text += entry->value_or("<none>") + ";";
    }
    return text + state.balance.formula + (state.balance.indexExists ? " indexed" : "");
  }
};

TEST_P(SaveGateTest, APlanBreakingARuleIsFoundAndNothingOfItStays) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> plan;
    Rule rule;
    int32_t year;
    int32_t period;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a start that leaves a day between two periods",
       [](Connection& c) { SetPeriod(c, 2010, 3, "2010-03-02", "2010-03-31"); }, Rule::YearPeriods, 2010, 2,
       "does not end the day before"},
      {"a 13th period past the first start's anniversary",
       [](Connection& c) { AddPeriod(c, 2010, 13, "2011-01-01", "2011-01-31"); }, Rule::YearPeriods, 2010, 13,
       "a year after"},
      {"a year before 100 beside the start year",
       [](Connection& c) { AddPeriod(c, 99, 1, "0099-01-01", "0099-12-31"); }, Rule::YearPeriods, 99, 0,
       "outside 100..9999"},
      {"2010 starting inside 2009's last period",
       [](Connection& c) { SetPeriod(c, 2010, 1, "2009-12-15", "2010-01-31"); }, Rule::AcrossYears, 2009, 12,
       "overlaps year 2010 period 1"},
      {"PeriodCount that is not the start year's", [](Connection& c) { Set(c, "PeriodCount", "13"); },
       Rule::LedgerEntries, 2009, 0, "PeriodCount is 13"},
      {"PeriodByMonth 1 on a start year that is not in calendar months",
       [](Connection& c) {
         SetPeriod(c, 2009, 12, "2009-12-01", "2010-01-01");
         SetPeriod(c, 2010, 1, "2010-01-02", "2010-01-31");
         Set(c, "StartYear", "2010");
         Set(c, "PeriodDates", "010202010301040105010601070108010901100111011201");
         c.Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'PeriodByMonth', '1')");
       },
       Rule::LedgerEntries, 2010, 0, "PeriodByMonth is 1"},
      {"FCheck rebuilt with 13 where no period 13 is stored",
       [](Connection& c) { c.ExecuteBatch(c.GetDialect().RebuildBalanceCheck(c, 13)); }, Rule::BalanceCheck, 0, 0,
       "no period 13 is stored"},
      {"a 13th period of the start year beside FCheck x12",
       [](Connection& c) {
         SetPeriod(c, 2009, 12, "2009-12-01", "2009-12-30");
         AddPeriod(c, 2009, 13, "2009-12-31", "2009-12-31");
         Set(c, "PeriodCount", "13");
         Set(c, "PeriodDates", "0101020103010401050106010701080109011001110112011231");
       },
       Rule::BalanceCheck, 0, 0, "a period 13 is stored"},
      {"the index on FCheck dropped", [](Connection& c) { c.Execute("DROP INDEX idx_icbal_FCheck"); },
       Rule::BalanceCheck, 0, 0, "no index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = testing::ConsistentAccountSet(GetParam());
    const std::string before = Stored(*set);
    const std::vector<periods::Finding> found = Save(*set, {2009, 2010}, c.plan);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().rule, c.rule) << periods::Describe(found);
    EXPECT_EQ(found.front().year, c.year) << periods::Describe(found);
    EXPECT_EQ(found.front().period, c.period) << periods::Describe(found);
    EXPECT_NE(found.front().what.find(c.says), std::string::npos) << periods::Describe(found);
    EXPECT_EQ(Stored(*set), before);
  }
}

TEST_P(SaveGateTest, ABreachAlreadyThereNeverBlocksASave) {
  auto set = testing::ConsistentAccountSet(GetParam());
  set->AddCalendarYears({2011, 2012});
  // A bad row in a year the save does not read, and one in a neighbour it
  // does read: both were there before.
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2012 AND FPeriod = 5");
  set->Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 3",
                       {"2010-03-30 00:00:00"});
  const std::vector<periods::Finding> found = Save(*set, {2009, 2009}, [](Connection& c) {
    Set(c, "StartPeriod", "4");
    SetPeriod(c, 2009, 3, "2009-03-01", "2009-03-14");
    SetPeriod(c, 2009, 4, "2009-03-15", "2009-04-30");
    Set(c, "PeriodDates", "010102010301031505010601070108010901100111011201");
  });
  EXPECT_EQ(periods::Describe(found), "");
  EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "4");
  EXPECT_EQ(set->StoredStarts(2009)[3], "2009-03-15");

  // A save that breaks the year it writes is refused for that alone.
  const std::vector<periods::Finding> broken =
      Save(*set, {2011}, [](Connection& c) { SetPeriod(c, 2011, 6, "2011-06-02", "2011-06-30"); });
  ASSERT_EQ(broken.size(), 1u) << periods::Describe(broken);
  EXPECT_EQ(broken.front().year, 2011);
  EXPECT_EQ(broken.front().period, 5);
  EXPECT_EQ(set->StoredStarts(2011)[5], "2011-06-01");
}

TEST_P(SaveGateTest, TheGatesReadsDoNotGrowWithTheStoredYears) {
  auto statementsOfAGatedSave = [this](int years, std::vector<int32_t>& yearsRead) {
    auto set = testing::ConsistentAccountSet(GetParam());
    set->AddCalendarYearRange(2011, 2008 + years);
    auto connection = set->Open();
    SaveScope scope(*connection, set->ConnectString());
    std::vector<std::string> statements;
    {
      testing::StatementRecorder recorder;
      SaveGate gate(*connection, {2010});
      EXPECT_EQ(periods::Describe(gate.NewFindings()), "");
      statements = recorder.Take();
    }
    yearsRead.clear();
    for (const auto& row : ReadAccountSetState(*connection, {2010}).periods) {
      if (yearsRead.empty() || yearsRead.back() != *row.year) yearsRead.push_back(*row.year);
    }
    return statements;
  };
  std::vector<int32_t> fewRead;
  std::vector<int32_t> manyRead;
  const std::vector<std::string> few = statementsOfAGatedSave(3, fewRead);
  const std::vector<std::string> many = statementsOfAGatedSave(120, manyRead);
  EXPECT_EQ(few, many);
  EXPECT_EQ(fewRead, (std::vector<int32_t>{2009, 2010, 2011}));
  EXPECT_EQ(manyRead, fewRead);
  // Every read of the period table is by year, or the probe of period 13,
  // which the index on FPeriod answers: a pass over the table until its
  // first match would read every row where no period 13 is stored.
  auto set = testing::ConsistentAccountSet(GetParam());
  int probes = 0;
  for (const std::string& sql : many) {
    if (sql.find("t_PeriodDate") == std::string::npos) continue;
    SCOPED_TRACE(sql);
    if (sql.find("WHERE FYear") != std::string::npos) continue;
    ++probes;
    EXPECT_NE(sql.find("WHERE FPeriod = 13"), std::string::npos);
    EXPECT_NE(testing::QueryPlan(*set->Open(), sql).find("idx_perioddate_fperiod"), std::string::npos);
  }
  EXPECT_EQ(probes, 2) << "before the save and as it would commit";
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveGateTest, ::testing::ValuesIn(testing::AllEngines()), testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
