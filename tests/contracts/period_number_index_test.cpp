// The index on t_PeriodDate(FPeriod) on real databases of both engines: new
// account sets have it, an older one gets it inside a save and keeps it only
// when the save commits, and the probe of period 13 is answered from it.
#include "contracts/period_number_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "contracts/account_snapshot.h"
#include "contracts/dialect.h"
#include "contracts/save_scope.h"
#include "support/account_sets.h"
#include "support/statement_recorder.h"

namespace ostrel::contracts {
namespace {

constexpr const char* kProbe = "SELECT 1 FROM t_PeriodDate WHERE FPeriod = 13 LIMIT 1";

bool HasIndex(Connection& connection) {
  return !connection.Query(connection.GetDialect().PeriodNumberIndexQuery(), {}, 1)->Eof();
}

// The engine's plan for the probe, as one text. PostgreSQL is told to avoid
// a pass over the table wherever it has another way, so that on a small
// table the plan shows whether the index can answer the probe at all.
std::string PlanOfProbe(Connection& connection) {
  const bool sqlite = connection.GetEngine() == Engine::SQLite;
  Transaction transaction(connection);
  if (!sqlite) connection.Execute("SET LOCAL enable_seqscan = off");
  auto rows = connection.Query(std::string(sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + kProbe);
  std::string plan;
  for (; !rows->Eof(); rows->MoveNext()) plan += rows->Field(rows->FieldCount() - 1).ToText() + "\n";
  return plan;
}

bool PlanUsesIndex(Connection& connection) {
  std::string plan = PlanOfProbe(connection);
  for (char& c : plan) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plan.find("idx_perioddate_fperiod") != std::string::npos;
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
