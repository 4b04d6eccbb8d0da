// The pieces under the save: the ambient connection that components join,
// the statement fault plan, and the PostgreSQL engine's server-side row limit.
#include "contracts/save_scope.h"

#include <gtest/gtest.h>

#include "fault_injection/statement_faults.h"
#include "platform/error.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

class SaveScopeTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    set = TestAccountSet::Create(GetParam());
  }
  int64_t ProfileRows() {
    auto records = set->Open()->Query("SELECT COUNT(*) FROM t_SystemProfile");
    return static_cast<int64_t>(records->Field(0).ToDouble());
  }
  // A component's write: its own connection and transaction.
  void ComponentWrites(const std::string& key, bool commit) {
    auto connection = contracts::OpenConnection(set->ConnectString());
    contracts::Transaction transaction(*connection);
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('T', ?, 'v', 0)",
                        {key});
    if (commit) transaction.Commit();
  }
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(SaveScopeTest, ComponentsJoinTheSaveAndGoBackWithIt) {
  for (const bool commitSave : {false, true}) {
    SCOPED_TRACE(commitSave ? "save committed" : "save rolled back");
    const int64_t before = ProfileRows();
    auto dialogConnection = set->Open();
    {
      contracts::SaveScope scope(*dialogConnection, set->ConnectString());
      ComponentWrites(commitSave ? "a1" : "b1", true);
      ComponentWrites(commitSave ? "a2" : "b2", false);  // its own rollback undoes only its part
      if (commitSave) scope.Commit();
    }
    EXPECT_EQ(ProfileRows(), before + (commitSave ? 1 : 0));
    EXPECT_FALSE(dialogConnection->InTransaction());
  }
}

TEST_P(SaveScopeTest, ProxyOutlivingTheSaveRefusesWork) {
  auto dialogConnection = set->Open();
  std::unique_ptr<contracts::Connection> joined;
  {
    contracts::SaveScope scope(*dialogConnection, set->ConnectString());
    joined = contracts::OpenConnection(set->ConnectString());
  }
  try {
    joined->Query("SELECT 1");
    FAIL() << "a proxy of an ended save still worked";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), platform::kErrInvalidCall);
  }

  // A proxy whose own transaction was open when the save ended sends
  // nothing on its way out, also once the save's connection is gone; a
  // read-only transaction of its own cannot join a save at all.
  const int64_t before = ProfileRows();
  {
    contracts::SaveScope scope(*dialogConnection, set->ConnectString());
    joined = contracts::OpenConnection(set->ConnectString());
    EXPECT_THROW(joined->BeginReadOnly(), platform::Error);
    joined->Begin();
    joined->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('T', 'k', 'v', 0)");
  }
  dialogConnection.reset();
  EXPECT_THROW(joined->Commit(), platform::Error);
  joined.reset();
  EXPECT_EQ(ProfileRows(), before);
}

// After the engine ended the transaction on its own, nothing may be written
// outside it, not even by a batch that would otherwise commit by itself.
TEST_P(SaveScopeTest, NothingRunsOnceTheSavesTransactionHasGone) {
  const int64_t before = ProfileRows();
  auto dialogConnection = set->Open();
  {
    contracts::SaveScope scope(*dialogConnection, set->ConnectString());
    dialogConnection->Rollback();
    EXPECT_THROW(ComponentWrites("c1", true), platform::Error);
    EXPECT_THROW(dialogConnection->ExecuteBatch({{"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) "
                                                  "VALUES ('T', 'c2', 'v', 0)",
                                                  {}}}),
                 platform::Error);
  }
  EXPECT_EQ(ProfileRows(), before);
}

TEST_P(SaveScopeTest, FaultPlanFailsTheKthStatementOnce) {
  auto connection = set->Open();
  faults::FailStatementAfter(3);
  EXPECT_NO_THROW(connection->Query("SELECT 1"));
  EXPECT_FALSE(faults::StatementFaultStruck());
  // A batch counts BEGIN, each statement and COMMIT: the fault hits its first
  // statement and nothing of it stays.
  EXPECT_THROW(
      connection->ExecuteBatch(
          {{"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('T', 'd', 'v', 0)", {}}}),
      platform::Error);
  EXPECT_TRUE(faults::StatementFaultStruck());
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(ProfileRows(), 0);
  EXPECT_NO_THROW(connection->Query("SELECT 1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveScopeTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

// Rows past the limit are never computed on the server: the sixth would
// divide by zero.
TEST(PostgresRowLimitTest, MaxRowsIsAppliedOnTheServer) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  auto set = TestAccountSet::Create(Engine::PostgreSQL);
  auto connection = set->Open();
  const char* sql = "SELECT 10 / (6 - g) AS v FROM generate_series(1, 100000) AS g -- last; ";
  auto records = connection->Query(sql, {}, 5);
  EXPECT_EQ(records->RecordCount(), 5);
  EXPECT_EQ(records->Field("v").ToDouble(), 2);  // the first row
  EXPECT_THROW(connection->Query(sql), platform::Error);
}

}  // namespace
}  // namespace ostrel::testing
