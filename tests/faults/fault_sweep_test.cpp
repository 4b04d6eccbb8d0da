// The whole save path under injected faults: a person edits a start date and
// presses OK while the k-th statement (or, on SQLite, the n-th file write)
// fails. After every fault the account set is as it was before the save or as
// the save leaves it (with a journal entry exactly when it committed), its
// invariants hold, the person was told, and the same
// OK pressed again saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "contracts/dialect.h"
#include "contracts/fault_injection.h"
#include "contracts/sqlite_fault_vfs.h"
#include "dialog_fixture.h"
#include "snapshot.h"

namespace ostrel::testing {
namespace {

struct SweepTally {
  int injected = 0;
  int partial = 0;
  int64_t rowsLost = 0;
  int retriesOk = 0;
  int swallowed = 0;  // struck, yet the save went through (it must then be whole)

  std::string Report() const {
    return std::to_string(injected) + " faults injected, " + std::to_string(partial) + " partial, " +
           std::to_string(rowsLost) + " rows lost, " + std::to_string(retriesOk) + "/" + std::to_string(injected) +
           " retries ok";
  }
};

class FaultSweepTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    set->AddCalendarYear(2008);
    set->AddCalendarYear(2009);
    set->AddCalendarYear(2010);
    set->SetProfile("GL", "StartYear", "2008");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 30);
  }
  void TearDown() override {
    contracts::ClearStatementFault();
    contracts::ClearSqliteIoFault();
    DialogEngineTest::TearDown();
  }

  // A fresh dialog on the account set, on the start year 2008, with one start
  // date typed that differs from the stored one.
  void OpenAndEdit(int round) {
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    ASSERT_TRUE(Open());
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
    char date[16];
    std::snprintf(date, sizeof date, "2008-03-%02d", 2 + round % 26);
    ASSERT_TRUE(EditCell(4, date));
  }

  std::size_t Told() const { return ui.MessageBoxes().size() + ui.Notations().size(); }

  // Presses OK with `arm` arming a fault; answers whether the fault struck.
  // Checks the state after it, then retries with the fault cleared.
  bool Attempt(int round, const std::function<void()>& arm, const std::function<bool()>& struck,
               SweepTally& tally) {
    OpenAndEdit(round);
    auto connection = set->Open();
    const AccountSnapshot before = TakeSnapshot(*connection);
    connection.reset();

    const std::size_t toldBefore = Told();
    AnswerOk();
    arm();
    EXPECT_TRUE(ClickOK());
    contracts::ClearStatementFault();
    contracts::ClearSqliteIoFault();
    if (!struck()) {
      EXPECT_FALSE(form->IsLoaded()) << "a save without a fault did not go through";
      return false;
    }
    ++tally.injected;
    const bool saved = !form->IsLoaded();
    if (!saved) {
      EXPECT_GT(Told(), toldBefore) << "round " << round << ": the person was not told";
    }

    connection = set->Open();
    const AccountSnapshot fault = TakeSnapshot(*connection);
    for (const auto& problem : CheckInvariants(*connection, 12)) ADD_FAILURE() << "round " << round << ": " << problem;
    connection.reset();

    if (saved) {
      ++tally.swallowed;
    } else {
      if (ui.PendingAnswers() == 0) AnswerOk();
      EXPECT_TRUE(ClickOK());
      if (form->IsLoaded()) {
        ADD_FAILURE() << "round " << round << ": the retry did not save: " << MessageTexts().back();
        return true;
      }
      ++tally.retriesOk;
    }
    connection = set->Open();
    const AccountSnapshot after = TakeSnapshot(*connection);
    for (const auto& problem : CheckInvariants(*connection, 12)) ADD_FAILURE() << "after round " << round << ": " << problem;
    if (saved) ++tally.retriesOk;  // nothing to retry: the save is whole
    if (!(fault == before) && !(fault == after)) {
      ++tally.partial;
      ADD_FAILURE() << "round " << round << ": partial save:\n" << fault.Difference(before);
    }
    // A journal entry exists exactly when the save committed, and each round
    // commits one save: the struck one or its retry.
    if (fault == before) {
      EXPECT_EQ(fault.journal, before.journal) << "round " << round << ": a save that did not commit left an entry";
    } else {
      EXPECT_EQ(fault.journalEntries, before.journalEntries + 1) << "round " << round << ": a committed save";
      EXPECT_EQ(fault.journal.substr(0, before.journal.size()), before.journal) << "round " << round;
    }
    EXPECT_EQ(after.journalEntries, before.journalEntries + 1) << "round " << round;
    EXPECT_NE(before, after) << "round " << round << ": the save changed nothing";
    tally.rowsLost += RowsLost(before, after, fault);
    return true;
  }

  void ExpectClean(const SweepTally& tally, const std::string& what) {
    const std::string report = what + ": " + tally.Report() + " (" + std::to_string(tally.swallowed) +
                               " struck a step that goes on without it)";
    std::cout << "[ faults ] " << EngineName(GetParam()) << " " << report << std::endl;
    RecordProperty(what, report);
    EXPECT_GT(tally.injected, 3);
    EXPECT_EQ(tally.partial, 0);
    EXPECT_EQ(tally.rowsLost, 0);
    EXPECT_EQ(tally.retriesOk, tally.injected);
  }
};

TEST_P(FaultSweepTest, EveryFailingStatementLeavesTheOldOrTheNewState) {
  SweepTally tally;
  for (int k = 1; k < 1000; ++k) {
    SCOPED_TRACE("k = " + std::to_string(k));
    const bool struck = Attempt(
        k, [k] { contracts::FailStatementAfter(k); }, [] { return contracts::StatementFaultStruck(); }, tally);
    if (HasFatalFailure()) return;
    if (!struck) break;
  }
  ExpectClean(tally, "statement faults");
}

// The VFS shim is installed for the test's lifetime only.
struct ScopedFaultVfs {
  ScopedFaultVfs() { contracts::InstallSqliteFaultVfs(); }
  ~ScopedFaultVfs() {
    contracts::ClearSqliteIoFault();
    contracts::UninstallSqliteFaultVfs();
  }
};

// File faults are SQLite's: the server's files are its own.
class FileFaultSweepTest : public FaultSweepTest {};

TEST_P(FileFaultSweepTest, EveryFailingFileWriteLeavesTheOldOrTheNewState) {
  ScopedFaultVfs vfs;
  // Rounds are counted across both passes: each round types a date that
  // differs from the one the round before saved, so that every save writes.
  int round = 0;
  for (const bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "from then on" : "once");
    SweepTally tally;
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE("n = " + std::to_string(n));
      const bool struck = Attempt(
          ++round, [n, persistent] { contracts::FailSqliteIoAfter(n, persistent); },
          [] { return contracts::SqliteIoFaultStruck(); }, tally);
      if (HasFatalFailure()) return;
      if (!struck) break;
    }
    ExpectClean(tally, persistent ? "I/O faults from then on" : "I/O faults once");
  }
}

// What an earlier failed save (an older build, a crash outside a
// transaction) may have left: the next save repairs it.
TEST_P(FaultSweepTest, SaveRepairsWhatAnEarlierFailedSaveLeft) {
  const contracts::Dialect& dialect = set->Open()->GetDialect();
  const struct {
    const char* name;
    std::vector<std::string> damage;
  } cases[] = {
      {"stale work table", {dialect.CreateWorkTable(),
                            "INSERT INTO PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES "
                            "(1999, 1, '1999-01-01 00:00:00', '1999-12-31 00:00:00')"}},
      {"check index missing", {"DROP INDEX idx_icbal_FCheck"}},
      {"check column missing", {"DROP INDEX idx_icbal_FCheck", "ALTER TABLE ICBal DROP COLUMN FCheck"}},
  };
  int round = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    {
      auto connection = set->Open();
      for (const auto& sql : row.damage) connection->Execute(sql);
      EXPECT_FALSE(CheckInvariants(*connection, 12).empty()) << "the damage did not show";
    }
    OpenAndEdit(++round);
    AnswerOk();
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded()) << MessageTexts().back();
    auto connection = set->Open();
    for (const auto& problem : CheckInvariants(*connection, 12)) ADD_FAILURE() << problem;
    EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009, 2010}));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FaultSweepTest, ::testing::ValuesIn(AllEngines()), EngineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, FileFaultSweepTest, ::testing::Values(contracts::Engine::SQLite), EngineParamName);

}  // namespace

// The dialog fixture instantiates its own engine suite, which has no tests in
// this executable.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DialogEngineTest);

}  // namespace ostrel::testing
