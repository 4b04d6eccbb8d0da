// A start-year step in one dialog while another dialog saves: the save copies
// the other years into the work table and then replaces t_PeriodDate with
// the copy, so a year the step committed in between would be deleted unseen.
// The step holds the save's lock: it lands wholly before or after the save,
// and its year stays whatever moment it starts at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/journal_table.h"
#include "contracts/statement_hook.h"
#include "dialog_fixture.h"
#include "support/child_process.h"
#include "support/temp_files.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr int kAddedYear = 2027;

// Lets the stepping dialog go when the saving dialog sends the statement the
// round names, and waits there for a while: a step that finishes during that
// wait has overtaken the save inside its lock.
class StepAtStatement final : public contracts::StatementHook {
 public:
  StepAtStatement(std::string trigger, std::string goFile, ChildProcess& stepper, std::chrono::milliseconds wait)
      : m_trigger(std::move(trigger)), m_goFile(std::move(goFile)), m_stepper(stepper), m_wait(wait) {}

  void BeforeStatement(std::string_view sql) override {
    if (m_fired || sql.substr(0, m_trigger.size()) != m_trigger) return;
    m_fired = true;
    std::ofstream(m_goFile) << "go\n";
    if (m_wait.count() > 0) m_overtook = m_stepper.WaitForOutput("stepped year=", m_wait);
  }
  bool Fired() const { return m_fired; }
  bool Overtook() const { return m_overtook; }

 private:
  std::string m_trigger;
  std::string m_goFile;
  ChildProcess& m_stepper;
  std::chrono::milliseconds m_wait;
  bool m_fired = false;
  bool m_overtook = false;
};

class StartYearRaceTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    // 2026 and 2028 with a gap for the step's year, and many years after
    // them, so that the save's copy and replacement take a while.
    set->AddCalendarYears({2026, 2028});
    for (int year = 2030; year < 2090; ++year) set->AddCalendarYear(year);
    set->SetProfile("GL", "StartYear", "2026");
    set->SetProfile("GL", "StartPeriod", "1");
  }

  // The journal names the step's year as added, with the stepping user.
  bool AddedYearJournaled() {
    for (const auto& entry : contracts::ReadJournal(*set->Open())) {
      if (entry.periods.size() == 12 && entry.periods.front().year == kAddedYear && !entry.periods.front().before &&
          entry.user.name == "tester") {
        return true;
      }
    }
    return false;
  }
};

// Rounds in which the step starts at each statement of the save, from its
// BEGIN to its COMMIT, waiting there (the save holds still while the step
// could commit: from the lock on it must not) or running on (a natural
// interleaving). Every
// round: the save is done, the step is done, the added year is stored and
// journaled, and the saved edit is stored.
TEST_P(StartYearRaceTest, AYearAddedDuringAnotherDialogsSaveIsNeverLost) {
  const struct {
    const char* trigger;  // the step goes when the save sends a statement starting so
    int waitMs;
    bool lockHeld;  // the save holds its lock when it sends that statement
  } rounds[] = {
      {"BEGIN", 600, false},                         // the step may go first
      {"SELECT pg_advisory_xact_lock", 600, false},  // PostgreSQL's lock (SQLite's is BEGIN IMMEDIATE)
      {"SELECT FYear, FPeriod", 600, true},          // the save's first reads
      {"INSERT INTO PeriodDate", 600, true},         // the copy of the other years
      {"DELETE FROM t_PeriodDate", 600, true},
      {"INSERT INTO t_PeriodDate", 600, true},
      {"DROP TABLE PeriodDate", 600, true},
      {"INSERT INTO t_PeriodJournal", 600, true},
      {"COMMIT", 600, true},
      {"INSERT INTO PeriodDate", 0, true},
      {"DELETE FROM t_PeriodDate", 0, true},
      {"INSERT INTO t_PeriodDate", 0, true},
      {"COMMIT", 0, true},
  };
  TempFolder folder("ostrel-race");
  int round = 0;
  int lost = 0;
  int overtook = 0;
  for (const auto& row : rounds) {
    ++round;
    SCOPED_TRACE(std::string(row.trigger) + (row.waitMs > 0 ? ", waiting" : ", running on"));
    set->Open()->Execute("DELETE FROM t_PeriodDate WHERE FYear = ?", {kAddedYear});
    char date[16];
    std::snprintf(date, sizeof date, "2026-03-%02d", 1 + round);

    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    ASSERT_TRUE(Open());
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
    ASSERT_TRUE(EditCell(4, date));

    const std::string goFile = folder.File("go-" + std::to_string(round));
    ChildOptions options;
    options.stdinFromNull = true;
    ChildProcess stepper({OSTREL_FAULT_SAVER, set->Context(), set->ConnectString(), "step-year", goFile}, options);
    ASSERT_TRUE(stepper.WaitForOutput("ready\n", std::chrono::seconds(60))) << stepper.Output();

    StepAtStatement hook(row.trigger, goFile, stepper, std::chrono::milliseconds(row.waitMs));
    contracts::SetStatementHook(&hook);
    AnswerOk();  // the success box
    const bool clicked = ClickOK();
    contracts::SetStatementHook(nullptr);
    if (!hook.Fired()) std::ofstream(goFile) << "go\n";  // a statement this engine does not send
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(form->IsLoaded()) << MessageTexts().back();

    EXPECT_EQ(stepper.Wait(), 0) << stepper.Output();
    EXPECT_NE(stepper.Output().find("stepped year=2027"), std::string::npos) << stepper.Output();
    if (row.lockHeld && hook.Overtook()) {
      ++overtook;
      ADD_FAILURE() << "the step committed inside the save's lock";
    }
    if (StoredStarts(kAddedYear).size() != 12) {
      ++lost;
      ADD_FAILURE() << "the year the step added is gone";
    }
    EXPECT_TRUE(AddedYearJournaled());
    EXPECT_EQ(StoredStarts(2026).at(2), date);
  }
  const std::string report = std::to_string(round) + " rounds: " + std::to_string(lost) + " years lost, " +
                             std::to_string(overtook) + " steps inside a save";
  std::cout << "[ faults ] " << EngineName(GetParam()) << " start-year step racing a save: " << report << std::endl;
  RecordProperty("start-year race", report);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(overtook, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, StartYearRaceTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
