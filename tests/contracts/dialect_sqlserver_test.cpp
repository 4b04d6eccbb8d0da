// The SQL Server dialect keeps the legacy statements character for character.
#include <gtest/gtest.h>

#include "contracts/dialect.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

// Compares the text and parameters that the SQL Server dialect generates with literal strings;
// nothing here runs on a SQL Server. Each test fetches the dialect through this helper, which
// hands on the reference from DialectFor, asks it for a statement and compares the result. The
// rebuild test opens a SQLite account set just to have a connection to pass in.
const Dialect& SqlServer() {
  return DialectFor(Engine::SqlServer);
}

TEST(SqlServerDialectTest, ReplacePeriodsIsOneBatchWithTheStartYearBound) {
  const auto statements = SqlServer().ReplacePeriodsFromWorkTable(2009);
  ASSERT_EQ(statements.size(), 1u);
  // Four statements share one string. The final delete starts after a CRLF, and the year stays a ?
  // that the single parameter fills.
  EXPECT_EQ(statements[0].sql,
            "delete t_PeriodDate  INSERT INTO T_PeriodDate select FYear,FPeriod,FStartDate,FEndDate from PeriodDate  "
            "Drop table PeriodDate\r\ndelete t_PeriodDate where FYear<?");
  ASSERT_EQ(statements[0].params.size(), 1u);
  EXPECT_EQ(statements[0].params[0], platform::Variant(int32_t{2009}));
}

TEST(SqlServerDialectTest, BalanceTableQuery) {
  EXPECT_EQ(SqlServer().BalanceTableExistsQuery(),
            "select top 1 1 from sysobjects where id=object_id('ICBal') and xtype='u'");
}

TEST(SqlServerDialectTest, RebuildIsTheSevenPiecesJoinedByCrLf) {
  struct Case {
    int32_t multiplier;
    const char* formula;
  };
  // The connection is not consulted: the batch tests for the index and the
  // column itself.
  const auto set = testing::TestAccountSet::Create(Engine::SQLite);
  const auto anyConnection = set->Open();
  for (const Case& c :
       {Case{12, "([FYear]*12+[FPeriod])"}, Case{13, "([FYear]*13+[FPeriod])"}, Case{0, "([FYear]*0+[FPeriod])"}}) {
    SCOPED_TRACE(c.multiplier);
    const auto statements = SqlServer().RebuildBalanceCheck(*anyConnection, c.multiplier);
    ASSERT_EQ(statements.size(), 1u);
    // The multiplier is written into the formula instead of being bound, so there are no
    // parameters. With 13, period 1 of 2009 would get 2009 * 13 + 1 = 26118.
    EXPECT_TRUE(statements[0].params.empty());
    EXPECT_EQ(
        statements[0].sql,
        std::string("if exists(select 1 from sysindexes  where name='idx_icbal_FCheck' and id=object_id('ICBal')) "
                    "\r\ndrop index ICBal.idx_icbal_FCheck"
                    "\r\nif exists(select 1 from syscolumns where id=object_id('ICBal') and name='FCheck')"
                    "\r\nalter table ICBal drop column FCheck"
                    "\r\nalter table ICBal add FCheck AS ") +
            c.formula + "\r\nset  ARITHABORT on\r\nCreate index idx_icbal_FCheck on ICBal(FCheck)");
  }
}

TEST(SqlServerDialectTest, WorkTable) {
  EXPECT_EQ(SqlServer().DateColumnType(), "datetime");
  // Looks for the one column definition, so the rest of the CREATE text may change without failing
  // this test.
  EXPECT_NE(SqlServer().CreateWorkTable().find("FStartDate datetime"), std::string::npos);
  EXPECT_EQ(SqlServer().GetEngine(), Engine::SqlServer);
}

}  // namespace
}  // namespace ostrel::contracts
