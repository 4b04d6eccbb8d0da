// The whole save path under injected faults: a person edits a start date, or
// switches the layout (12 <-> 13), and presses OK while the k-th statement
// (or, on SQLite, the n-th file write) fails. The same save runs cleanly on a
// twin account set first; after every fault the account set is as it was
// before the save or as the clean save left the twin, its invariants hold,
// the person was told, and the same OK pressed again reaches the twin's state.
// The save's journal entry exists exactly when the save committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "dialog_fixture.h"
#include "fault_injection/sqlite_fault_vfs.h"
#include "fault_injection/statement_faults.h"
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

// The change the person makes before OK: a typed start date, or the other
// layout (12 <-> 13, which rebuilds the check column).
enum class Edit { Date, Layout };

const char* EditName(Edit edit) {
  return edit == Edit::Date ? "date" : "layout";
}

void Fill(TestAccountSet& set) {
  set.AddCalendarYears({2008, 2009, 2010});
  set.SetProfile("GL", "StartYear", "2008");
  set.SetProfile("GL", "StartPeriod", "1");
  set.AddBalanceRows(2009, 30);
}

class FaultSweepTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    Fill(*set);
    // The twin takes every save cleanly, one step ahead: what it holds after
    // a round is what the faulted save must leave when it goes through.
    twin = TestAccountSet::Create(GetParam());
    Fill(*twin);
  }
  void TearDown() override {
    faults::ClearStatementFault();
    faults::ClearSqliteIoFault();
    DialogEngineTest::TearDown();
  }

  int StoredPeriods(TestAccountSet& account) {
    auto records = account.Open()->Query("SELECT COUNT(*) FROM t_PeriodDate WHERE FYear = 2008");
    return static_cast<int>(records->Field(0).ToDouble());
  }

  // A fresh dialog on the account set, on the start year 2008, with the
  // round's change made.
  void OpenAndEdit(int round, Edit edit = Edit::Date) {
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    ASSERT_TRUE(Open());
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
    if (edit == Edit::Layout) {
      ASSERT_TRUE(form->qr.RowCount() == 13 ? ClickOpt13() : ClickOpt12());
      return;
    }
    char date[16];
    std::snprintf(date, sizeof date, "2008-03-%02d", 2 + round % 26);
    ASSERT_TRUE(EditCell(4, date));
  }

  // The round's save, without a fault, on the twin: its state after.
  AccountSnapshot CleanSave(int round, Edit edit) {
    std::swap(set, twin);
    OpenAndEdit(round, edit);
    AnswerOk();
    EXPECT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded()) << "the clean save did not go through";
    AccountSnapshot reference = TakeSnapshot(*set->Open());
    std::swap(set, twin);
    return reference;
  }

  std::size_t Told() const { return ui.MessageBoxes().size() + ui.Notations().size(); }

  // Presses OK with `arm` arming a fault; answers whether the fault struck.
  // The state after it must be the old one or the clean save's; a retry with
  // the fault cleared must then reach the clean save's.
  bool Attempt(int round, Edit edit, const std::function<void()>& arm, const std::function<bool()>& struck,
               SweepTally& tally) {
    const AccountSnapshot reference = CleanSave(round, edit);
    OpenAndEdit(round, edit);
    const AccountSnapshot before = TakeSnapshot(*set->Open());
    const std::vector<std::string> findingsBefore = AccountSetFindings(*set->Open());

    const std::size_t toldBefore = Told();
    AnswerOk();
    arm();
    EXPECT_TRUE(ClickOK());
    faults::ClearStatementFault();
    faults::ClearSqliteIoFault();
    if (!struck()) {
      EXPECT_FALSE(form->IsLoaded()) << "a save without a fault did not go through";
      const AccountSnapshot saved = TakeSnapshot(*set->Open());
      EXPECT_EQ(saved, reference) << "the save differs from the same clean save";
      EXPECT_EQ(saved.journal, reference.journal) << "the save's journal entry differs from the clean save's";
      return false;
    }
    ++tally.injected;
    const bool saved = !form->IsLoaded();
    if (!saved) {
      EXPECT_GT(Told(), toldBefore) << "round " << round << ": the person was not told";
    }

    auto connection = set->Open();
    const AccountSnapshot fault = TakeSnapshot(*connection);
    const int multiplier = StoredPeriods(*set);
    for (const auto& problem : CheckInvariants(*connection, multiplier)) {
      ADD_FAILURE() << "round " << round << ": " << problem;
    }
    // The state before the first save may lack ledger entries; a fault must
    // add no finding to it, and a save that went through leaves none.
    for (const std::string& finding : AccountSetFindings(*connection)) {
      if (saved || std::find(findingsBefore.begin(), findingsBefore.end(), finding) == findingsBefore.end()) {
        ADD_FAILURE() << "round " << round << ": " << finding;
      }
    }
    connection.reset();
    if (!(fault == before) && !(fault == reference)) {
      ++tally.partial;
      ADD_FAILURE() << "round " << round << ": partial save:\n" << fault.Difference(before);
    }
    // A journal entry exists exactly when the save committed: the old state
    // keeps the old journal, the clean save's state has the twin's (the same
    // saves by the same user, without their times).
    EXPECT_EQ(fault.journal, fault == before ? before.journal : reference.journal)
        << "round " << round << ": the journal does not match whether the save committed";
    if (saved && !(fault == reference)) {
      ADD_FAILURE() << "round " << round << ": a save that went through differs from the clean one:\n"
                    << fault.Difference(reference);
    }
    tally.rowsLost += RowsLost(before, reference, fault);

    if (saved) {
      ++tally.swallowed;
      ++tally.retriesOk;  // nothing to retry: the save is whole
      return true;
    }
    if (ui.PendingAnswers() == 0) AnswerOk();
    EXPECT_TRUE(ClickOK());
    if (form->IsLoaded()) {
      ADD_FAILURE() << "round " << round << ": the retry did not save: " << MessageTexts().back();
      return true;
    }
    connection = set->Open();
    const AccountSnapshot after = TakeSnapshot(*connection);
    for (const auto& problem : CheckInvariants(*connection, StoredPeriods(*set))) {
      ADD_FAILURE() << "after round " << round << ": " << problem;
    }
    for (const std::string& finding : AccountSetFindings(*connection)) {
      ADD_FAILURE() << "after round " << round << ": " << finding;
    }
    EXPECT_EQ(after.journal, reference.journal) << "round " << round << ": the retry's journal entry";
    if (after == reference) {
      ++tally.retriesOk;
    } else {
      ADD_FAILURE() << "round " << round << ": the retry differs from the clean save:\n" << after.Difference(reference);
    }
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

  std::unique_ptr<TestAccountSet> twin;
};

TEST_P(FaultSweepTest, EveryFailingStatementLeavesTheOldOrTheNewState) {
  for (const Edit edit : {Edit::Date, Edit::Layout}) {
    SCOPED_TRACE(EditName(edit));
    SweepTally tally;
    for (int k = 1; k < 1000; ++k) {
      SCOPED_TRACE("k = " + std::to_string(k));
      const bool struck = Attempt(
          k, edit, [k] { faults::FailStatementAfter(k); }, [] { return faults::StatementFaultStruck(); }, tally);
      if (HasFatalFailure()) return;
      if (!struck) break;
    }
    ExpectClean(tally, std::string("statement faults, ") + EditName(edit));
  }
}

// The VFS shim is installed for the test's lifetime only.
struct ScopedFaultVfs {
  ScopedFaultVfs() { faults::InstallSqliteFaultVfs(); }
  ~ScopedFaultVfs() {
    faults::ClearSqliteIoFault();
    faults::UninstallSqliteFaultVfs();
  }
};

// File faults are SQLite's: the server's files are its own.
class FileFaultSweepTest : public FaultSweepTest {};

TEST_P(FileFaultSweepTest, EveryFailingFileWriteLeavesTheOldOrTheNewState) {
  ScopedFaultVfs vfs;
  // Rounds are counted across every pass: each round types a date that
  // differs from the one the round before saved, so that every save writes.
  int round = 0;
  for (const Edit edit : {Edit::Date, Edit::Layout}) {
    for (const bool persistent : {false, true}) {
      const std::string what =
          std::string(persistent ? "I/O faults from then on, " : "I/O faults once, ") + EditName(edit);
      SCOPED_TRACE(what);
      SweepTally tally;
      for (int n = 1; n < 1000; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const bool struck = Attempt(
            ++round, edit, [n, persistent] { faults::FailSqliteIoAfter(n, persistent); },
            [] { return faults::SqliteIoFaultStruck(); }, tally);
        if (HasFatalFailure()) return;
        if (!struck) break;
      }
      ExpectClean(tally, what);
    }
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
      {"stale work table",
       {dialect.CreateWorkTable(),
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
