// The engine dialects run against real account sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "contracts/dialect.h"
#include "platform/error.h"
#include "platform/text.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

using platform::Variant;

class DialectEngineTest : public testing::EngineAccountSetTest {
 protected:
  void SetUp() override {
    EngineAccountSetTest::SetUp();
    if (IsSkipped()) return;
    m_db = m_set->Open();
  }

  const Dialect& D() { return m_db->GetDialect(); }

  // Columns of the index idx_icbal_FCheck, lower case; empty when it is missing.
  std::vector<std::string> CheckIndexColumns() {
    std::vector<std::string> columns;
    if (GetParam() == Engine::SQLite) {
      for (auto rs = m_db->Query("SELECT name FROM pragma_index_info('idx_icbal_FCheck')"); !rs->Eof();
           rs->MoveNext()) {
        columns.push_back(platform::ToLowerAscii(rs->Field(0).ToText()));
      }
    } else {
      for (auto rs = m_db->Query("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                 "AND a.attnum = ANY(i.indkey) WHERE i.indexrelid = to_regclass('idx_icbal_fcheck')");
           !rs->Eof(); rs->MoveNext()) {
        columns.push_back(rs->Field(0).ToText());
      }
    }
    return columns;
  }

  std::unique_ptr<Connection> m_db;
};

TEST_P(DialectEngineTest, ConnectionAnswersItsOwnDialect) {
  EXPECT_EQ(D().GetEngine(), GetParam());
  EXPECT_EQ(&D(), &DialectFor(GetParam()));
}

// The rebuild runs on a table that already holds rows, more than once, and
// leaves FCheck = FYear * m + FPeriod with its index for every multiplier.
TEST_P(DialectEngineTest, RebuildBalanceCheckOnTableWithRows) {
  m_set->AddBalanceRows(2009, 14);
  m_set->AddBalanceRows(2010, 3);
  for (const int32_t m : {12, 13, 0, 12}) {
    SCOPED_TRACE(m);
    m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, m));
    auto rs = m_db->Query("SELECT FYear, FPeriod, FCheck FROM ICBal");
    ASSERT_EQ(rs->RecordCount(), 17);
    for (; !rs->Eof(); rs->MoveNext()) {
      const int year = std::get<int32_t>(rs->Field("FYear").Value());
      const int period = std::get<int32_t>(rs->Field("FPeriod").Value());
      ASSERT_EQ(rs->Field("FCheck"), Variant(year * m + period)) << year << "/" << period;
    }
    EXPECT_THAT(CheckIndexColumns(), ::testing::ElementsAre("fcheck"));
    // A new row gets its value computed too.
    m_db->Execute("INSERT INTO ICBal (FYear, FPeriod) VALUES (?, ?)", {2011, 5});
    EXPECT_EQ(m_db->Query("SELECT FCheck FROM ICBal WHERE FYear = 2011")->Field(0), Variant(2011 * m + 5));
    m_db->Execute("DELETE FROM ICBal WHERE FYear = 2011");
  }
}

// Every save rebuilds the column. PostgreSQL keeps the number of each dropped
// column for good, so dropping and adding it on each save would stop every
// save after some 1600 of them; a table must take far more saves than that.
TEST_P(DialectEngineTest, RepeatedRebuildsNeverExhaustTheTable) {
  m_set->AddBalanceRows(2009, 3);
  // SQLite has no such limit; a few rebuilds show it keeps working.
  const int saves = GetParam() == Engine::PostgreSQL ? 1700 : 20;
  for (int save = 0; save < saves; ++save) {
    m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, 12));
  }
  m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, 13));
  m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, 12));
  EXPECT_EQ(m_db->Query("SELECT FCheck FROM ICBal WHERE FPeriod = 2")->Field(0), Variant(2009 * 12 + 2));
  EXPECT_THAT(CheckIndexColumns(), ::testing::ElementsAre("fcheck"));
}

// What the number of layout switches rests on: a switch between 12 and 13
// periods takes no column number on PostgreSQL, so that an account set takes
// any number of them. The table starts as an older build left it after many
// switches: FCheck a generated column, and every number up to the limit used
// by dropped columns, so that a single new number would fail the save.
TEST_P(DialectEngineTest, LayoutSwitchesTakeNoColumnNumbers) {
  if (GetParam() != Engine::PostgreSQL) {
    EXPECT_FALSE(D().BalanceColumnNumbers(*m_db));  // a dropped column leaves no number behind
    return;
  }
  m_set->AddBalanceRows(2009, 14);
  m_db->ExecuteBatch({{"DROP INDEX idx_icbal_FCheck", {}},
                      {"ALTER TABLE ICBal DROP COLUMN FCheck", {}},
                      {"DO $$BEGIN FOR i IN 1..1590 LOOP EXECUTE 'ALTER TABLE ICBal ADD COLUMN x integer'; "
                       "EXECUTE 'ALTER TABLE ICBal DROP COLUMN x'; END LOOP; END$$",
                       {}},
                      {"ALTER TABLE ICBal ADD COLUMN FCheck integer GENERATED ALWAYS AS (FYear*12+FPeriod) STORED", {}},
                      {"CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)", {}}});
  const std::optional<ColumnNumbers> before = D().BalanceColumnNumbers(*m_db);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->used, 1600);
  EXPECT_EQ(before->limit, 1600);
  EXPECT_EQ(D().BalanceCheckFormula(*m_db), "fyear*12+fperiod");

  for (int change = 1; change <= 40; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    const int multiplier = change % 2 == 1 ? 13 : 12;
    m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, multiplier));
    ASSERT_EQ(D().BalanceColumnNumbers(*m_db)->used, before->used);
    ASSERT_EQ(D().BalanceCheckFormula(*m_db), "fyear*" + std::to_string(multiplier) + "+fperiod");
    ASSERT_EQ(m_db->Query("SELECT COUNT(*) FROM ICBal WHERE FCheck IS DISTINCT FROM FYear * ? + FPeriod", {multiplier})
                  ->Field(0)
                  .ToText(),
              "0");
  }
  // Rows written afterwards get the value, and no row can hold another.
  m_db->Execute("INSERT INTO ICBal (FYear, FPeriod, FAccountID) VALUES (2011, 5, 99)");
  EXPECT_EQ(m_db->Query("SELECT FCheck FROM ICBal WHERE FYear = 2011")->Field(0), Variant(2011 * 12 + 5));
  m_db->Execute("UPDATE ICBal SET FPeriod = 6, FCheck = 1 WHERE FYear = 2011");
  EXPECT_EQ(m_db->Query("SELECT FCheck FROM ICBal WHERE FYear = 2011")->Field(0), Variant(2011 * 12 + 6));
  EXPECT_THAT(CheckIndexColumns(), ::testing::ElementsAre("fcheck"));
}

TEST_P(DialectEngineTest, RebuildAddsTheColumnWhereNoneWas) {
  m_set->DropTable("ICBal");
  m_db->Execute("CREATE TABLE ICBal (FYear integer NOT NULL, FPeriod integer NOT NULL)");
  m_db->Execute("INSERT INTO ICBal (FYear, FPeriod) VALUES (2009, 3)");
  m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, 13));
  EXPECT_EQ(m_db->Query("SELECT FCheck FROM ICBal")->Field(0), Variant(2009 * 13 + 3));
  EXPECT_THAT(CheckIndexColumns(), ::testing::ElementsAre("fcheck"));
}

// One rule for every "does this table exist": a name a query can read rows
// from (a table or a view), however its case is spelled; an index's name or
// a missing one is none. A missing ICBal has no check column to rebuild.
TEST_P(DialectEngineTest, TableExistsFollowsOneRule) {
  m_db->Execute("CREATE VIEW v_Years AS SELECT FYear FROM t_PeriodDate");
  m_db->Execute("CREATE INDEX idx_periods_year ON t_PeriodDate (FYear)");
  struct Case {
    const char* name;
    bool exists;
  };
  for (const Case& c : {Case{"t_perioddate", true}, Case{"icbal", true}, Case{"v_years", true},
                        Case{"idx_periods_year", false}, Case{"t_periodjournal", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(D().TableExists(*m_db, c.name), c.exists);
  }
  m_set->DropTable("ICBal");
  EXPECT_FALSE(D().TableExists(*m_db, "icbal"));
  EXPECT_THAT(D().RebuildBalanceCheck(*m_db, 12), ::testing::IsEmpty());
}

// The reader's one inspection answers what TableExists, BalanceCheckFormula
// and the index query answer one by one, in every state of ICBal.
TEST_P(DialectEngineTest, ReadBalanceCheckAgreesWithTheSingleQueries) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool tableExists;
    const char* formula;
    bool indexExists;
  };
  const Step steps[] = {
      {"as made", [] {}, true, "fyear*12+fperiod", true},
      {"multiplier 13", [this] { m_db->ExecuteBatch(D().RebuildBalanceCheck(*m_db, 13)); }, true, "fyear*13+fperiod",
       true},
      {"index dropped", [this] { m_db->Execute("DROP INDEX idx_icbal_FCheck"); }, true, "fyear*13+fperiod", false},
      {"index on another table", [this] { m_db->Execute("CREATE INDEX idx_icbal_FCheck ON t_PeriodDate (FYear)"); },
       true, "fyear*13+fperiod", false},
      {"no ICBal", [this] { m_set->DropTable("ICBal"); }, false, "", false},
      {"a view named ICBal", [this] { m_db->Execute("CREATE VIEW ICBal AS SELECT FYear, FPeriod FROM t_PeriodDate"); },
       true, "", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const BalanceCheckState state = D().ReadBalanceCheck(*m_db);
    EXPECT_EQ(state.tableExists, step.tableExists);
    EXPECT_EQ(state.formula, step.formula);
    EXPECT_EQ(state.indexExists, step.indexExists);
    EXPECT_EQ(state.tableExists, D().TableExists(*m_db, "icbal"));
    EXPECT_EQ(state.formula, D().BalanceCheckFormula(*m_db));
    EXPECT_EQ(state.indexExists, !m_db->Query(D().BalanceCheckIndexQuery())->Eof());
  }
  EXPECT_THAT(D().RebuildBalanceCheck(*m_db, 12), ::testing::IsEmpty()) << "rebuilt a view";
}

// A column counts where the table (or view) has it under any spelling of its
// case; a column the table lacks, or a missing table, answers false, and the
// column AddColumn adds is then there.
TEST_P(DialectEngineTest, ColumnExistsAndAddColumn) {
  m_db->Execute("CREATE VIEW v_Years AS SELECT FYear FROM t_PeriodDate");
  struct Case {
    const char* table;
    const char* column;
    bool exists;
  };
  for (const Case& c :
       {Case{"t_perioddate", "fstartdate", true}, Case{"icbal", "fcheck", true}, Case{"v_years", "fyear", true},
        Case{"t_perioddate", "fcheck", false}, Case{"t_periodjournal", "fyear", false}}) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    EXPECT_EQ(D().ColumnExists(*m_db, c.table, c.column), c.exists);
  }
  m_db->Execute(D().AddColumn("t_SystemProfile", "FNote", D().Types().text));
  EXPECT_TRUE(D().ColumnExists(*m_db, "t_systemprofile", "fnote"));
  m_db->Execute("UPDATE t_SystemProfile SET FNote = ?", {"备注"});
}

// The work table the updater fills replaces every period; years before the
// start year go, the work table goes.
TEST_P(DialectEngineTest, ReplacePeriodsFromWorkTable) {
  m_set->AddCalendarYears({2007, 2009});
  m_db->Execute(D().DropWorkTableIfExists());
  m_db->Execute(D().CreateWorkTable());
  for (const int year : {2007, 2008, 2009}) {
    for (int period = 1; period <= 12; ++period) {
      m_db->Execute(
          "INSERT INTO PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
          {year, period, platform::Date::FromYmd(year, period, 15), platform::Date::FromYmd(year, period + 1, 14)});
    }
  }
  m_db->ExecuteBatch(D().ReplacePeriodsFromWorkTable(2008));

  auto rs = m_db->Query("SELECT FYear, FPeriod, FStartDate FROM t_PeriodDate ORDER BY FYear, FPeriod");
  ASSERT_EQ(rs->RecordCount(), 24);
  EXPECT_EQ(rs->Field("FYear"), Variant(2008));
  EXPECT_EQ(rs->Field("FStartDate"), Variant("2008-01-15 00:00:00"));
  EXPECT_TRUE(D().TableExists(*m_db, "icbal"));
  try {
    m_db->Query("SELECT * FROM PeriodDate");
    ADD_FAILURE() << "work table left behind";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), platform::kErrTableMissing);
  }
  EXPECT_NO_THROW(m_db->Execute(D().DropWorkTableIfExists()));
}

// Without the work table the batch fails as a whole and t_PeriodDate keeps
// every row.
TEST_P(DialectEngineTest, ReplaceWithoutWorkTableChangesNothing) {
  m_set->AddCalendarYear(2009);
  try {
    m_db->ExecuteBatch(D().ReplacePeriodsFromWorkTable(2010));
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), platform::kErrTableMissing);
  }
  EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 12);
}

INSTANTIATE_TEST_SUITE_P(Engines, DialectEngineTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
