// The index on t_PeriodDate(FPeriod) on real databases of both engines: new
// account sets have it, an older one gets it inside a save and keeps it only
// when the save commits, and the probe of period 13 is answered from it.
#include "contracts/period_number_index.h"

#include <gtest/gtest.h>

#include <string>

#include "contracts/account_snapshot.h"
#include "contracts/dialect.h"
#include "contracts/save_scope.h"
#include "support/account_sets.h"
#include "support/query_plan.h"
#include "support/statement_recorder.h"

namespace ostrel::contracts {
namespace {

constexpr const char* kProbe = "SELECT 1 FROM t_PeriodDate WHERE FPeriod = 13 LIMIT 1";

bool HasIndex(Connection& connection) {
  return !connection.Query(connection.GetDialect().PeriodNumberIndexQuery(), {}, 1)->Eof();
}

std::string PlanOfProbe(Connection& connection) {
  return testing::QueryPlan(connection, kProbe);
}

bool PlanUsesIndex(Connection& connection) {
  return PlanOfProbe(connection).find("idx_perioddate_fperiod") != std::string::npos;
}

class PeriodNumberIndexTest : public testing::EngineTest {};

TEST_P(PeriodNumberIndexTest, ANewAccountSetHasItAndTheProbeUsesIt) {
  auto set = testing::ConsistentAccountSet(GetParam());
  auto connection = set->Open();
  EXPECT_TRUE(HasIndex(*connection));
  EXPECT_TRUE(PlanUsesIndex(*connection)) << PlanOfProbe(*connection);

  // Present already: the save asks and sends nothing more.
  SaveScope scope(*connection, set->ConnectString());
  testing::StatementRecorder recorder;
  AddPeriodNumberIndexIfMissing(*connection);
  EXPECT_EQ(recorder.Take().size(), 1u);
}

TEST_P(PeriodNumberIndexTest, AnOlderAccountSetGetsItFromACommittedSaveOnly) {
  auto set = testing::ConsistentAccountSet(GetParam());
  set->Open()->Execute("DROP INDEX idx_perioddate_FPeriod");
  {
    auto connection = set->Open();
    ASSERT_FALSE(HasIndex(*connection));
    EXPECT_FALSE(PlanUsesIndex(*connection)) << PlanOfProbe(*connection);
  }
  // A save that rolls back (a refusal, a dry run) takes the index back with it.
  {
    auto connection = set->Open();
    SaveScope scope(*connection, set->ConnectString());
    AddPeriodNumberIndexIfMissing(*connection);
    EXPECT_TRUE(HasIndex(*connection));
  }
  EXPECT_FALSE(HasIndex(*set->Open()));

  auto connection = set->Open();
  {
    SaveScope scope(*connection, set->ConnectString());
    AddPeriodNumberIndexIfMissing(*connection);
    // The save's transaction goes on after the index.
    EXPECT_FALSE(Period13Stored(*connection));
    scope.Commit();
  }
  EXPECT_TRUE(HasIndex(*set->Open()));
  EXPECT_TRUE(PlanUsesIndex(*set->Open())) << PlanOfProbe(*set->Open());
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodNumberIndexTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
