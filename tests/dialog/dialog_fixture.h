// Scenario fixture for the dialog: a real account set, a headless screen that
// answers message boxes from a queue, the real host components, and a
// frmFiscal set up as WinShow sets it up. The helpers act as a person does:
// they click, step and type through the control models, never call handlers
// behind the controls' backs.
//
// DialogTest runs on SQLite; DialogEngineTest runs on every engine (it is
// instantiated once, in dialog_fixture.cpp: write TEST_P(DialogEngineTest, ...)
// and nothing more). A test may call Start(engine) again for a fresh account
// set and dialog. At the end of every test no message box may have gone
// unanswered, no queued answer may be left over, every box and notation shown
// (since the last ClearEvents) must have the title "Quorin提示" in one of the
// languages, and when the dialog saved
// the account set breaks no invariant that it did not break when it was
// opened (periods/invariants.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/host_component_interfaces.h"
#include "dialog/frm_fiscal.h"
#include "periods/invariants.h"
#include "platform/headless_ui.h"
#include "platform/registry.h"
#include "platform/ui_backend.h"
#include "support/account_sets.h"

namespace ostrel::testing {

// One call the period updater received.
struct UpdaterCallRecord {
  std::string operation;  // "ModifyPeriodDate" or "AddDate"
  std::string connectString;
  double year = 0;
  std::string periodDates;  // ModifyPeriodDate only
};

// A spy over the real period updater: records each call, then hands it on.
class UpdaterSpy : public contracts::IPeriodUpdater {
 public:
  explicit UpdaterSpy(std::shared_ptr<std::vector<UpdaterCallRecord>> calls) : m_calls(std::move(calls)) {}
  void ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) override;
  void AddDate(std::string& connectString, int32_t& year) override;

 private:
  std::shared_ptr<std::vector<UpdaterCallRecord>> m_calls;
};

// Public throughout, so that tables of cases can prepare the fixture from
// lambdas.
class DialogFixture : public ::testing::Test {
 public:
  DialogFixture();
  ~DialogFixture() override;
  void SetUp() override { Start(contracts::Engine::SQLite); }
  void TearDown() override;

  // Creates the account set and the dialog on that engine.
  void Start(contracts::Engine engine);
  // Replaces a fresh account set by one without any table (an old version).
  void StartWithoutSchema(contracts::Engine engine = contracts::Engine::SQLite);

  // Records every updater call from now on (the real updater still works).
  const std::vector<UpdaterCallRecord>& SpyOnUpdater();
  // Counts the Click handlers of chkMonth, opt12 and opt13 and the tree's
  // NodeClick as they run, in order ("chkMonth", "opt12", "opt13",
  // "NodeClick:<key>"). Nested runs appear where they start.
  const std::vector<std::string>& RecordHandlers();

  // --- what the host and the person do ---
  // RefreshPeriodDate(0, 0) as WinShow calls it; when it answers True the
  // dialog is activated as the modal show does.
  bool Open();
  bool ClickNode(const std::string& key);
  void SpinYear(int steps);  // up for steps > 0, down for steps < 0
  void SpinPeriod(int steps);
  bool ClickCheck();
  bool ClickOpt12();
  bool ClickOpt13();
  bool ClickOK();
  bool ClickClose();
  // Starts an edit of the start date of `row`, types `text` and leaves the
  // cell; false (and nothing typed) when the grid refuses the edit.
  bool EditCell(int row, const std::string& text);
  // Starts the edit and types `text`, but leaves the edit open, as a person
  // does who clicks elsewhere next; false when the grid refuses the edit.
  bool TypeIntoCell(int row, const std::string& text);
  void Answer(platform::MsgAnswer answer) { ui.QueueAnswer(answer); }
  void AnswerYes() { Answer(platform::MsgAnswer::Yes); }
  void AnswerNo() { Answer(platform::MsgAnswer::No); }
  void AnswerOk() { Answer(platform::MsgAnswer::Ok); }

  // --- what the person sees ---
  std::vector<std::string> GridDates();           // start-date texts of rows 2..RowCount
  std::vector<std::string> TreeYears();           // texts of the year nodes, in order
  std::vector<bool> LockedCells();                // CellLocked of the start dates
  std::vector<std::string> MessageTexts() const;  // every message box answered so far
  std::string SelectedKey();                      // "" when no node is selected

  // --- what the database holds ---
  // The invariants' findings of the account set as it stands.
  std::vector<periods::Finding> Findings();
  // Fails the test with every finding the account set has now and did not
  // have when Open() ran (every finding when Open() has not run).
  void ExpectInvariantsHold();
  // The end of the test does not check the invariants, and Open() reads no
  // findings: for a test that puts the dialog into a state no person can
  // reach (a start year set behind its back), whose save breaks them for a
  // reason it does not test, or that holds the account set locked while the
  // dialog opens (say why).
  void SkipInvariantsAtEnd() { m_skipInvariants = true; }
  std::vector<int> StoredYears();
  std::vector<std::string> StoredStarts(int year);  // "YYYY-MM-DD" per period
  static int CurrentYear();

  platform::HeadlessUi ui;
  std::unique_ptr<TestAccountSet> set;
  std::unique_ptr<dialog::frmFiscal> form;

 private:
  platform::ScopedUi m_scopedUi{ui};
  platform::ScopedRegistryOverride m_registry;
  std::shared_ptr<std::vector<UpdaterCallRecord>> m_updaterCalls;
  std::vector<std::string> m_handlerRuns;
  std::vector<periods::Finding> m_findingsAtOpen;
  bool m_skipInvariants = false;
};

class DialogTest : public DialogFixture {};

class DialogEngineTest : public DialogFixture, public ::testing::WithParamInterface<contracts::Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    Start(GetParam());
  }

  // This fixture's start on the calendar years 2008 and 2009 with the ledger
  // starting in `startYear`, for a derived fixture's SetUp; false when the
  // engine's tests are skipped.
  bool StartOnTwoCalendarYears(const char* startYear) {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return false;
    set->AddCalendarYears({2008, 2009});
    set->SetProfile("GL", "StartYear", startYear);
    return true;
  }
};

}  // namespace ostrel::testing
