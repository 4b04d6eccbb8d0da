// A read-only connection reads an account set and cannot change it, on both
// engines; a missing SQLite file is not created.
#include <gtest/gtest.h>

#include <filesystem>

#include "contracts/connection_string.h"
#include "platform/error.h"
#include "support/account_sets.h"
#include "support/temp_files.h"

namespace ostrel::contracts {
namespace {

using testing::TestAccountSet;

// Checks that a connection from OpenConnectionReadOnly can query an account set while writes
// through it throw, and that a failed open leaves no file. The engine test fills the set first,
// tries each write read-only, then looks at the data again through a connection from the set
// itself.
class ReadOnlyConnectionTest : public testing::EngineTest {};

TEST_P(ReadOnlyConnectionTest, ReadsButEveryWriteFails) {
  auto set = TestAccountSet::Create(GetParam());
  set->AddCalendarYear(2009);
  auto connection = OpenConnectionReadOnly(set->ConnectString());
  EXPECT_EQ(connection->Query("SELECT FYear FROM t_PeriodDate")->RecordCount(), 12);
  const std::vector<std::string> writes = {
      "DELETE FROM t_PeriodDate",
      "INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', 'X', '1', 0)",
      "CREATE TABLE PeriodDate (FYear integer)",
      "DROP TABLE ICBal",
  };
  for (const std::string& sql : writes) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(connection->Execute(sql), platform::Error);
    // PostgreSQL refuses further statements in an aborted transaction, so without the rollback the
    // next write would throw for that reason and prove nothing.
    if (connection->InTransaction()) connection->Rollback();  // PostgreSQL: an aborted statement
  }
  EXPECT_EQ(set->Open()->Query("SELECT FYear FROM t_PeriodDate")->RecordCount(), 12);
  EXPECT_NO_THROW(set->Open()->Query("SELECT 1 FROM ICBal"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadOnlyConnectionTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

TEST(ReadOnlyConnection, AMissingSqliteFileIsNotCreated) {
  const testing::TempFolder folder("ostrel-read-only");
  const std::filesystem::path missing = folder.Path() / "missing.db";
  EXPECT_THROW(OpenConnectionReadOnly("Provider=SQLite;Data Source=" + missing.string()), platform::Error);
  // SQLite's default open creates a missing file, so the exception alone would not show that the
  // folder stayed unchanged.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace ostrel::contracts
