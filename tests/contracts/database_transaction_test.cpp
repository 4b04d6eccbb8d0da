// Batches and transactions: all or nothing on every engine.
#include <gtest/gtest.h>

#include "contracts/database.h"
#include "contracts/savepoint.h"
#include "platform/error.h"
#include "platform/text.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

class DatabaseTransactionTest : public testing::EngineAccountSetTest {
 protected:
  void SetUp() override {
    EngineAccountSetTest::SetUp();
    if (IsSkipped()) return;
    m_set->AddCalendarYear(2009);
    m_db = m_set->Open();
  }

  int32_t Periods() { return m_set->Open()->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(); }

  std::unique_ptr<Connection> m_db;
};

// Deferred statements run in order before the connection's next statement,
// which sees their work, and count as written at COMMIT. A deferred statement
// the server refuses fails that next statement, with the server's reason,
// and nothing of the transaction stays. Outside a transaction one runs at
// once.
TEST_P(DatabaseTransactionTest, DeferredStatementsRunBeforeTheNextOne) {
  m_db->Begin();
  m_db->ExecuteDeferred("DELETE FROM t_PeriodDate WHERE FPeriod > ?", {10});
  m_db->ExecuteDeferred("UPDATE t_PeriodDate SET FPeriod = FPeriod + 20 WHERE FPeriod = ?", {10});
  EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate WHERE FPeriod >= 10")->Field(0).ToText(), "30");
  m_db->ExecuteDeferred("DELETE FROM t_PeriodDate WHERE FPeriod = ?", {1});
  // The fallback runs only for a statement that changed no row.
  const Statement insert13{"INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (?, ?)", {2009, 13}};
  const Statement insert14{"INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (?, ?)", {2009, 14}};
  m_db->ExecuteDeferred("UPDATE t_PeriodDate SET FEndDate = FEndDate WHERE FPeriod = ?", {13}, insert13);
  m_db->ExecuteDeferred("UPDATE t_PeriodDate SET FEndDate = FEndDate WHERE FPeriod = ?", {2}, insert14);
  m_db->Commit();
  EXPECT_EQ(Periods(), 10);
  EXPECT_EQ(m_set->Open()->Query("SELECT FPeriod FROM t_PeriodDate WHERE FPeriod IN (13, 14)")->Field(0).ToText(),
            "13");
  m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 13");

  // SQLite runs each at once and reports the refusal there.
  m_db->Begin();
  try {
    m_db->ExecuteDeferred("DELETE FROM t_PeriodDate WHERE FPeriod = ?", {2});
    m_db->ExecuteDeferred("INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (?, ?)", {2009, 3});  // a duplicate key
    m_db->ExecuteDeferred("DELETE FROM t_PeriodDate WHERE FPeriod = ?", {4});
    m_db->Query("SELECT COUNT(*) FROM t_PeriodDate");
    ADD_FAILURE() << "the refused deferred statement went unreported";
  } catch (const platform::Error& error) {
    EXPECT_NE(platform::ToLowerAscii(error.Description()).find("t_perioddate"), std::string::npos)
        << error.Description();
  }
  m_db->Rollback();
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), 9);

  m_db->ExecuteDeferred("DELETE FROM t_PeriodDate WHERE FPeriod = ?", {5});
  EXPECT_EQ(m_set->Open()->Query("SELECT FPeriod FROM t_PeriodDate WHERE FPeriod = 5")->RecordCount(), 0);
}

// A failure at any point of the batch leaves every table as it was, also when
// the failing statement is the last one and the work already done was DDL.
TEST_P(DatabaseTransactionTest, FailingBatchAppliesNothing) {
  const std::vector<Statement> batches[] = {
      {{"DELETE FROM t_PeriodDate", {}}, {"INSERT INTO t_PeriodDate (FYear) VALUES (?)", {2010}}},
      {{"DELETE FROM t_PeriodDate", {}}, {"CREATE TABLE Scratch (x integer)", {}}, {"DROP TABLE PeriodDate", {}}},
      {{"INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (?, ?)", {2010, 1}},
       {"INSERT INTO t_PeriodDate (FYear, FPeriod) VALUES (?, ?)", {2009, 1}}},
  };
  for (std::size_t i = 0; i < std::size(batches); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(m_db->ExecuteBatch(batches[i]), platform::Error);
    EXPECT_FALSE(m_db->InTransaction());
    EXPECT_EQ(Periods(), 12);
    EXPECT_EQ(m_db->Query("SELECT FYear FROM t_PeriodDate WHERE FYear = 2010")->RecordCount(), 0);
  }
  EXPECT_THROW(m_db->Query("SELECT * FROM Scratch"), platform::Error);

  m_db->ExecuteBatch({{"DELETE FROM t_PeriodDate WHERE FPeriod > ?", {6}},
                      {"UPDATE t_PeriodDate SET FEndDate = ? WHERE FPeriod = 6", {"2009-12-31"}}});
  EXPECT_EQ(Periods(), 6);
}

// A batch inside an open transaction joins it; when the batch fails only its
// own statements are undone and the transaction goes on.
TEST_P(DatabaseTransactionTest, BatchInsideTransactionJoinsIt) {
  {
    Transaction transaction(*m_db);
    EXPECT_TRUE(m_db->InTransaction());
    m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 12");
    EXPECT_THROW(m_db->ExecuteBatch({{"DELETE FROM t_PeriodDate", {}}, {"SELECT * FROM PeriodDate", {}}}),
                 platform::Error);
    EXPECT_TRUE(m_db->InTransaction());
    EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 11);
    m_db->ExecuteBatch({{"DELETE FROM t_PeriodDate WHERE FPeriod = 11", {}}});
    transaction.Commit();
  }
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), 10);
}

TEST_P(DatabaseTransactionTest, GuardRollsBackUnlessCommitted) {
  {
    Transaction transaction(*m_db);
    m_db->Execute("DELETE FROM t_PeriodDate");
    EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 0);
  }
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), 12);

  // After a failed statement inside the transaction (which the server then
  // refuses to continue) the guard still ends it quietly.
  {
    Transaction transaction(*m_db);
    m_db->Execute("DELETE FROM t_PeriodDate");
    EXPECT_THROW(m_db->Execute("DELETE FROM PeriodDate"), platform::Error);
  }
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), 12);

  // The server abandons a transaction at its first failed statement; a commit
  // then must not report success. SQLite keeps the transaction going instead.
  m_db->Begin();
  m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 1");
  EXPECT_THROW(m_db->Execute("DELETE FROM PeriodDate"), platform::Error);
  if (GetParam() == Engine::PostgreSQL) {
    EXPECT_THROW(m_db->Commit(), platform::Error);
    EXPECT_EQ(Periods(), 12);
  } else {
    m_db->Commit();
    EXPECT_EQ(Periods(), 11);
  }
  EXPECT_FALSE(m_db->InTransaction());

  EXPECT_THROW(m_db->Commit(), platform::Error);
  m_db->Begin();
  EXPECT_THROW(m_db->Begin(), platform::Error);
  m_db->Rollback();
  m_db->Rollback();
  EXPECT_FALSE(m_db->InTransaction());
}

// A savepoint undoes its own part alone unless released; the transaction
// around it goes on and keeps its earlier work either way.
TEST_P(DatabaseTransactionTest, SavepointUndoesOnlyItsPartUnlessReleased) {
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "released" : "dropped");
    m_db->Execute("DELETE FROM t_PeriodDate");
    m_set->AddCalendarYear(2009);
    {
      Transaction transaction(*m_db);
      m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 12");
      {
        Savepoint savepoint(*m_db, "ostrel_test");
        m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 11");
        if (release) savepoint.Release();
      }
      EXPECT_TRUE(m_db->InTransaction());
      m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 10");
      transaction.Commit();
    }
    EXPECT_EQ(Periods(), release ? 9 : 10);
  }
  m_db->Execute("DELETE FROM t_PeriodDate");
  m_set->AddCalendarYear(2009);
  // After a failed statement the server refuses everything up to the
  // rollback to the savepoint, which the guard sends on its way out.
  Transaction transaction(*m_db);
  {
    Savepoint savepoint(*m_db, "ostrel_test");
    m_db->Execute("DELETE FROM t_PeriodDate");
    EXPECT_THROW(m_db->Execute("DELETE FROM PeriodDate"), platform::Error);
  }
  EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 12);
  transaction.Commit();
}

// A read-only transaction takes no write lock, so another connection writes
// meanwhile; on PostgreSQL its reads keep one snapshot and its writes fail.
TEST_P(DatabaseTransactionTest, ReadOnlyTransactionTakesNoWriteLock) {
  auto writer = m_set->Open();
  {
    Transaction reading(*m_db, TransactionBehaviour::ReadOnly);
    EXPECT_TRUE(m_db->InTransaction());
    writer->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 12");
    EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 11);
    if (GetParam() == Engine::PostgreSQL) {
      writer->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 11");
      EXPECT_EQ(m_db->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 11);
      EXPECT_THROW(m_db->Execute("DELETE FROM t_PeriodDate"), platform::Error);
    }
    EXPECT_THROW(m_db->BeginReadOnly(), platform::Error);
  }
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), GetParam() == Engine::PostgreSQL ? 10 : 11);
}

// Work inside a transaction reaches another connection only when committed.
TEST_P(DatabaseTransactionTest, SecondConnectionSeesOnlyCommittedWork) {
  auto other = m_set->Open();
  m_db->Begin();
  m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod > 6");
  EXPECT_EQ(other->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 12);
  m_db->Commit();
  EXPECT_EQ(other->Query("SELECT FPeriod FROM t_PeriodDate")->RecordCount(), 6);
}

// A statement that failed inside a transaction and was passed over (a step
// that may fail) makes PostgreSQL answer COMMIT with ROLLBACK: that is a
// failure told in our words, not a commit, and nothing is kept.
TEST_P(DatabaseTransactionTest, CommitAfterAFailedStatementThatWasPassedOverIsAFailure) {
  if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite goes on after a failed statement";
  m_db->Begin();
  m_db->Execute("DELETE FROM t_PeriodDate WHERE FPeriod = 12");
  EXPECT_THROW(m_db->Execute("SELECT * FROM NoSuchTable"), platform::Error);
  try {
    m_db->Commit();
    ADD_FAILURE() << "the commit was reported as done";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), platform::kErrDatabase);
    ASSERT_TRUE(error.Composition().has_value()) << error.Description();
    EXPECT_EQ(error.Composition()->templateText, "数据库事务失败，所做的修改已全部撤销");
  }
  EXPECT_FALSE(m_db->InTransaction());
  EXPECT_EQ(Periods(), 12);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTransactionTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
