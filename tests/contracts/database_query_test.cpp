// Queries, statements and parameters on every engine, on real account sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "contracts/database.h"
#include "platform/error.h"
#include "platform/text.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

using platform::Variant;

// Runs SQL through a Connection and checks what callers rely on: row counts, cursor movement,
// value kinds, changed-row counts and error numbers. The base SetUp prepares m_set and this
// fixture then opens m_db on it, so tests can add rows through m_set's helpers and read them back
// through m_db. Failures must arrive as platform::Error, and several tests also check the number,
// which tells a missing table, a missing field and a misplaced call apart.
class DatabaseQueryTest : public testing::EngineAccountSetTest {
 protected:
  void SetUp() override {
    EngineAccountSetTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this test the code
    // would go on to use m_set.
    if (IsSkipped()) return;
    m_db = m_set->Open();
  }

  // As a member of the derived class it is destroyed before the base's m_set, so the connection
  // goes before the account set it was opened on.
  std::unique_ptr<Connection> m_db;
};

TEST_P(DatabaseQueryTest, RecordCountIsExactAndRowsWalkInOrder) {
  m_set->AddCalendarYear(2009);
  // The second argument asks for 13 periods; the thirteenth starts on 2010-12-31, as the table
  // below expects.
  m_set->AddCalendarYear(2010, 13);
  struct Case {
    int year;
    int count;
    std::string lastStart;
  };
  // 2011 was never added, so its row covers the empty result: count 0, Eof at once and no step
  // through the loop.
  for (const Case& c :
       {Case{2009, 12, "2009-12-01 00:00:00"}, Case{2010, 13, "2010-12-31 00:00:00"}, Case{2011, 0, ""}}) {
    SCOPED_TRACE(c.year);
    auto rs = m_db->Query("SELECT FPeriod, FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {c.year});
    ASSERT_EQ(rs->RecordCount(), c.count);
    EXPECT_EQ(rs->Eof(), c.count == 0);
    int seen = 0;
    std::string last;
    for (; !rs->Eof(); rs->MoveNext()) {
      // Periods count from 1 and the query sorts by them, so the period must equal the number of
      // rows seen so far.
      EXPECT_EQ(rs->Field(0), Variant(++seen));
      last = rs->Field(1).ToText();
    }
    EXPECT_EQ(seen, c.count);
    EXPECT_EQ(last, c.lastStart);
    // Moving on from the end is an error, also for 2011, where the cursor never stood on a row.
    EXPECT_THROW(rs->MoveNext(), platform::Error);
  }
  // The last argument limits the rows: 25 match, one is fetched, and RecordCount answers 1 rather
  // than 25.
  auto limited = m_db->Query("SELECT FPeriod FROM t_PeriodDate ORDER BY FYear, FPeriod", {}, 1);
  EXPECT_EQ(limited->RecordCount(), 1);
}

TEST_P(DatabaseQueryTest, FieldsByPositionOrByNameInAnyCase) {
  m_set->AddPeriod(2009, 1, "2009-01-01", "2009-01-31");
  auto rs = m_db->Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM T_PERIODDATE");
  ASSERT_EQ(rs->FieldCount(), 4);
  // PostgreSQL folds unquoted names to lower case, so the spelling of a field name may differ
  // between engines and is compared without case.
  EXPECT_TRUE(platform::EqualsNoCase(rs->FieldName(2), "FStartDate"));
  for (const char* name : {"FYear", "fyear", "FYEAR"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(rs->Field(name), Variant(2009));
  }
  // The date was added without a time and reads back with midnight filled in.
  EXPECT_EQ(rs->Field("fstartdate"), Variant("2009-01-01 00:00:00"));
  EXPECT_EQ(rs->Field(3), Variant("2009-01-31 00:00:00"));

  struct Bad {
    const char* what;
    std::function<void()> call;
  };
  // Four columns make 0 to 3 the valid positions, so 4 is the first one past the end.
  const Bad bad[] = {
      {"unknown name", [&] { rs->Field("FNothing"); }},
      {"position past the end", [&] { rs->Field(4); }},
      {"negative position", [&] { rs->Field(-1); }},
      {"name of a missing position", [&] { rs->FieldName(9); }},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    try {
      b.call();
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Number(), platform::kErrItemNotFound);
    }
  }
  // Only one row was added, so this step reaches the end. Position 0 still exists there but no row
  // does, hence kErrInvalidCall instead of kErrItemNotFound.
  rs->MoveNext();
  try {
    rs->Field(0);
    ADD_FAILURE() << "read past the end";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), platform::kErrInvalidCall);
  }
}

// Values come back in the same kinds on both engines, Null included.
TEST_P(DatabaseQueryTest, ValuesKeepTheirKindAndNullStaysNull) {
  m_db->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                {2009, 1, Variant::Null(), platform::Date::FromYmdHms(2009, 1, 31, 13, 5, 9)});
  // The cast makes PostgreSQL multiply in 64 bits, where the product of huge fits, and 2.0 avoids
  // integer division, which would give 1004 for half.
  auto rs = m_db->Query(
      "SELECT FStartDate, FEndDate, FYear * 1000000 AS big, CAST(FYear AS bigint) * 1000000000 AS huge, "
      "FYear / 2.0 AS half, 'text' AS txt FROM t_PeriodDate");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_TRUE(rs->Field("FStartDate").IsNull());
  EXPECT_EQ(rs->Field("FEndDate"), Variant("2009-01-31 13:05:09"));
  // 2009 * 1000000 = 2009000000 is still below the int32 limit of 2147483647, so it stays an
  // integer.
  EXPECT_EQ(rs->Field("big"), Variant(int32_t{2009000000}));
  // 2009 * 1000000000 = 2009000000000 is past the int32 range and comes back as a double.
  EXPECT_EQ(rs->Field("huge"), Variant(2009000000000.0));
  EXPECT_EQ(rs->Field("half"), Variant(1004.5));
  EXPECT_EQ(rs->Field("txt"), Variant("text"));
}

// Parameters travel as values: quotes, ';', '?' and SQL fragments arrive as
// written, and a '?' inside a literal is not a placeholder.
TEST_P(DatabaseQueryTest, BoundParametersArriveUnchanged) {
  const std::string values[] = {
      "O'Brien", "a;b", "'); DROP TABLE t_PeriodDate; --", "\"quoted\"", "what?", "会计期间", "",
  };
  int n = 0;
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    // Keys run K1, K2 and so on, so each value has its own row and the query below finds exactly
    // one.
    const std::string key = "K" + std::to_string(++n);
    EXPECT_EQ(m_db->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', ?, ?)", {key, value}),
              1);
    // Only the '?' after FKey = is a placeholder; those in the two literals and in the SQL comment
    // must not be counted, as a single value is passed.
    auto rs = m_db->Query(
        "SELECT FValue, '?' AS mark, 'it''s ?' AS quoted FROM t_SystemProfile "
        "WHERE FCategory = 'GL' AND FKey = ? /* ? */",
        {key});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field("FValue"), Variant(value));
    EXPECT_EQ(rs->Field("mark"), Variant("?"));
    EXPECT_EQ(rs->Field("quoted"), Variant("it's ?"));
  }
  // The query still runs, so the DROP TABLE text was stored as data; the count is 0 because this
  // test adds no periods.
  EXPECT_EQ(m_db->Query("SELECT FYear FROM t_PeriodDate")->RecordCount(), 0);
  // Too few values, too many values and a NUL inside a value are all refused. The explicit length
  // 3 keeps the NUL and the b after it in the string.
  EXPECT_THROW(m_db->Execute("INSERT INTO t_SystemProfile (FCategory, FKey) VALUES (?, ?)", {"GL"}), platform::Error);
  EXPECT_THROW(m_db->Execute("DELETE FROM t_SystemProfile WHERE FKey = ?", {"a", "b"}), platform::Error);
  EXPECT_THROW(m_db->Execute("DELETE FROM t_SystemProfile WHERE FKey = ?", {std::string("a\0b", 3)}), platform::Error);
}

TEST_P(DatabaseQueryTest, ExecuteAnswersTheRowsChanged) {
  m_set->AddCalendarYear(2009);
  // Of the 12 periods only 11 and 12 lie above 10, so 2 rows change.
  EXPECT_EQ(m_db->Execute("UPDATE t_PeriodDate SET FEndDate = FStartDate WHERE FPeriod > ?", {10}), 2);
  // Matching no row is an answer of 0, not an error.
  EXPECT_EQ(m_db->Execute("DELETE FROM t_PeriodDate WHERE FYear = ?", {2008}), 0);
  EXPECT_EQ(m_db->Execute("DELETE FROM t_PeriodDate"), 12);
}

// One call runs one statement: a second one smuggled in behind a ';' is
// refused before anything runs.
TEST_P(DatabaseQueryTest, ExecuteRefusesASecondStatement) {
  m_set->AddCalendarYear(2009);
  EXPECT_THROW(m_db->Execute("DELETE FROM t_SystemProfile; DELETE FROM t_PeriodDate"), platform::Error);
  EXPECT_THROW(m_db->Query("SELECT 1; DELETE FROM t_PeriodDate"), platform::Error);
  // All 12 periods are still there, so neither call reached its second statement.
  EXPECT_EQ(m_db->Query("SELECT FYear FROM t_PeriodDate")->RecordCount(), 12);
  // A ';' that ends the only statement does not count as the start of another.
  EXPECT_NO_THROW(m_db->Execute("DELETE FROM t_SystemProfile;"));
}

TEST_P(DatabaseQueryTest, TableNamesInAnyCaseNameTheSameTable) {
  for (const char* table : {"t_perioddate", "t_PeriodDate", "T_PeriodDate"}) {
    SCOPED_TRACE(table);
    // Clearing the table first removes the row left by the previous spelling; the count of 1 then
    // shows that this spelling reached the same table.
    m_db->Execute(std::string("DELETE FROM ") + table);
    m_db->Execute(std::string("INSERT INTO ") + table + " (FYear, FPeriod) VALUES (2009, 1)");
    EXPECT_EQ(m_db->Query(std::string("SELECT * FROM ") + table)->RecordCount(), 1);
  }
  EXPECT_EQ(m_db->Query("SELECT * FROM icbal")->RecordCount(), 0);
}

TEST_P(DatabaseQueryTest, MissingTableIsTableMissingEverywhere) {
  const std::function<void()> calls[] = {
      [&] { m_db->Query("SELECT * FROM PeriodDate"); },
      [&] { m_db->Execute("DELETE FROM PeriodDate"); },
      [&] {
        // The first statement is valid, so the error comes from the second and must keep its
        // number on the way out of the batch.
        m_db->ExecuteBatch({{"DELETE FROM t_PeriodDate", {}}, {"DROP TABLE PeriodDate", {}}});
      },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    try {
      calls[i]();
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Number(), platform::kErrTableMissing);
      // The name is searched without case because PostgreSQL reports it folded to lower case.
      EXPECT_NE(platform::FindNoCase(error.Description(), "perioddate"), std::string::npos) << error.Description();
    }
  }
  try {
    m_db->Query("SELECT FNoSuchColumn FROM t_PeriodDate");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& error) {
    // A missing column in a table that exists is the general database error, so kErrTableMissing
    // keeps its narrower meaning.
    EXPECT_EQ(error.Number(), platform::kErrDatabase);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseQueryTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
