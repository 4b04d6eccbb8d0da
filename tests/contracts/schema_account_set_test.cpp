// The schema of a new account set on every engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contracts/account_schema.h"
#include "contracts/dialect.h"
#include "platform/error.h"
#include "support/account_sets.h"
#include "support/temp_files.h"

namespace ostrel::contracts {
namespace {

using platform::Variant;

// Tests how account sets come into being. CreateAccountSchema adds the tables to an open, empty
// database, while CreateAccountSet builds a whole set from a connect string and lets a callback
// fill it before it is handed over. The engine tests cover defaults, duplicate keys and the
// refusal to touch existing tables; the SQLite test follows the file through a failed and a
// finished creation. The last test checks the TestAccountSet writers that other tests rely on for
// their data.
class SchemaTest : public testing::EngineTest {};

TEST_P(SchemaTest, EmptyDatabaseGetsTheThreeTables) {
  auto set = testing::TestAccountSet::Create(GetParam(), /*withSchema=*/false);
  auto db = set->Open();
  EXPECT_FALSE(db->GetDialect().TableExists(*db, "icbal"));
  CreateAccountSchema(*db);

  // A balance row needs its year and period only; FCheck follows 12 periods.
  db->Execute("INSERT INTO ICBal (FYear, FPeriod) VALUES (?, ?)", {2009, 4});
  auto balance = db->Query("SELECT FCheck, FAccountID, FDebit, FEndBalance FROM ICBal");
  EXPECT_EQ(balance->Field("FCheck"), Variant(2009 * 12 + 4));
  EXPECT_EQ(balance->Field("FAccountID"), Variant(0));
  EXPECT_DOUBLE_EQ(balance->Field("FDebit").ToDouble(), 0.0);
  EXPECT_DOUBLE_EQ(balance->Field("FEndBalance").ToDouble(), 0.0);

  db->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartYear', '2009')");
  EXPECT_EQ(db->Query("SELECT FReadonly FROM t_SystemProfile")->Field(0), Variant(0));
  EXPECT_THROW(db->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartYear', '1')"),
               platform::Error);

  // Dates are written as text and read back in the database form.
  db->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
              {2009, 1, platform::Date::FromYmd(2009, 1, 1), "2009-01-31"});
  auto period = db->Query("SELECT FStartDate, FEndDate FROM t_PeriodDate");
  EXPECT_EQ(period->Field(0), Variant("2009-01-01 00:00:00"));
  EXPECT_EQ(period->Field(1), Variant("2009-01-31 00:00:00"));
  EXPECT_THROW(db->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (2009, 1)"), platform::Error);
}

// A second run, or a run on the database of some other program, touches
// nothing.
TEST_P(SchemaTest, RefusesADatabaseThatHoldsAnyOfTheTables) {
  // Two of the names differ in case from the schema's own, so the search for existing tables has
  // to ignore case. One match is enough to refuse.
  for (const char* table : {"t_PeriodDate", "T_SYSTEMPROFILE", "icbal"}) {
    SCOPED_TRACE(table);
    auto set = testing::TestAccountSet::Create(GetParam(), /*withSchema=*/false);
    auto db = set->Open();
    db->Execute(std::string("CREATE TABLE ") + table + " (FKeep integer)");
    db->Execute(std::string("INSERT INTO ") + table + " (FKeep) VALUES (7)");
    EXPECT_THROW(CreateAccountSchema(*db), platform::Error);
    // FKeep belongs to the table made above, so reading 7 shows that it was neither replaced nor
    // emptied.
    EXPECT_EQ(db->Query(std::string("SELECT FKeep FROM ") + table)->Field(0), Variant(7));
    // The refusal must not leave the caller's connection inside an open transaction.
    EXPECT_FALSE(db->InTransaction());
  }
  auto full = testing::TestAccountSet::Create(GetParam());
  EXPECT_THROW(CreateAccountSet(full->ConnectString()), platform::Error);
}

// A creation killed or failing part-way must leave nothing under the account
// set's name: no file that blocks the next creation or opens as an old
// account set.
TEST(SqliteAccountSetCreation, TheFileAppearsUnderItsNameOnlyWhenComplete) {
  const testing::TempFolder temp("ostrel-create");
  const std::filesystem::path& folder = temp.Path();
  const std::string path = temp.File("set.db");
  const std::string connectString = "Provider=SQLite;Data Source=" + path;

  // What a killed creation leaves behind blocks nothing.
  { std::ofstream(folder / ".set.db.init-Ab12Cd") << "half an account set"; }
  // Taken after the leftover file is written, so the later comparisons also require that creation
  // does not remove it.
  const auto before = temp.Names();

  EXPECT_THROW(CreateAccountSet(connectString,
                                [&](Connection& connection) {
                                  EXPECT_FALSE(std::filesystem::exists(path)) << "visible before it is complete";
                                  connection.Execute(
                                      "INSERT INTO t_SystemProfile (FCategory, FKey, FValue) "
                                      "VALUES ('GL', 'StartYear', '2009')");
                                  // Thrown after a successful insert, so there is partial work to
                                  // discard; the error must still reach the caller.
                                  throw platform::Error(platform::kErrDatabase, "the fill failed");
                                }),
               platform::Error);
  // An unchanged list rules out both set.db and any new temporary file of the failed attempt.
  EXPECT_EQ(temp.Names(), before);

  auto connection = CreateAccountSet(connectString, [](Connection& building) {
    building.Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartYear', '2009')");
  });
  EXPECT_EQ(connection->Query("SELECT FValue FROM t_SystemProfile")->Field(0), Variant("2009"));
  // Closes the database before the folder is listed, since SQLite can keep side files next to an
  // open one.
  connection.reset();
  auto names = before;
  names.push_back("set.db");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(temp.Names(), names);
  EXPECT_THROW(CreateAccountSet(connectString), platform::Error);
}

TEST_P(SchemaTest, TestAccountSetWritersFillRealRows) {
  auto set = testing::TestAccountSet::Create(GetParam());
  // With 13 periods the last one takes a single day: period 12 ends on 2008-12-30 and period 13 is
  // 2008-12-31 alone.
  set->AddCalendarYear(2008, 13);
  set->SetProfile("GL", "StartYear", "2008");
  // The second write must replace the first, as the check below expects one row holding 2009.
  set->SetProfile("GL", "StartYear", "2009");
  auto db = set->Open();
  auto rs = db->Query("SELECT FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FPeriod >= 12 ORDER BY FPeriod");
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Field("FEndDate"), Variant("2008-12-30 00:00:00"));
  rs->MoveNext();
  EXPECT_EQ(rs->Field("FStartDate"), Variant("2008-12-31 00:00:00"));
  EXPECT_EQ(rs->Field("FEndDate"), Variant("2008-12-31 00:00:00"));
  auto profile = db->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {"GL", "StartYear"});
  ASSERT_EQ(profile->RecordCount(), 1);
  EXPECT_EQ(profile->Field(0), Variant("2009"));
  EXPECT_THAT(set->Context(), ::testing::StartsWith("ConnectString={" + set->ConnectString() + "};"));
  // A name that runs on into another statement must end in an error.
  EXPECT_THROW(set->DropTable("ICBal; DROP TABLE t_PeriodDate"), platform::Error);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, ::testing::ValuesIn(testing::AllEngines()), testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
