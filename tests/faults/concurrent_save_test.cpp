// Two saves of one account set at once, in two processes: they never mix (the
// result is one whole save after the other) and none is lost (both saved, or
// the second was told clearly). A save that meets a long transaction of
// another connection on ICBal gives up within the lock timeout, tells the
// person and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "contracts/journal_chain.h"
#include "contracts/save_scope.h"
#include "dialog_fixture.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "saver_args.h"
#include "snapshot.h"
#include "support/child_process.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr const char* kBusyText = "该账套正由其他用户保存，请稍后再试。";
constexpr const char* kConflictText = "其他用户已修改了这些会计期间设置，本次修改未保存。请重新打开对话框查看其修改。";

std::string March(int day) {
  char date[16];
  std::snprintf(date, sizeof date, "2008-03-%02d", day);
  return date;
}

// What is wrong with the account set as a whole: the invariants of the fault
// tests on the check column's formula for the stored layout, a ledger whose
// period count is not the start year's, and every finding of the invariants
// checker (a round saves at least once, so the ledger's entries are there).
std::vector<std::string> AccountSetProblems(TestAccountSet& set) {
  auto connection = set.Open();
  auto count = connection->Query("SELECT COUNT(*) FROM t_PeriodDate WHERE FYear = 2008");
  const int periods = static_cast<int>(count->Field(0).ToDouble());
  std::vector<std::string> problems = CheckInvariants(*connection, periods);
  auto ledger = connection->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = 'PeriodCount'");
  if (!ledger->Eof() && ledger->Field(0).ToText() != std::to_string(periods)) {
    problems.push_back("GL PeriodCount " + ledger->Field(0).ToText() + " with " + std::to_string(periods) +
                       " periods stored");
  }
  for (const std::string& finding : AccountSetFindings(*connection)) problems.push_back(finding);
  return problems;
}

class ConcurrentSaveTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    if (!StartOnTwoCalendarYears("2008")) return;
    set->AddBalanceRows(2009, 2000);
  }
};

// Rounds of two and of four dialogs open on one account set at once, each
// saving a different change: the layout (12 <-> 13), the start period, the
// start of period 3, the start of period 5. A connection holding the save's
// lock keeps every save waiting until all dialogs show what was stored, so
// that each one saves over a state another may change first. Every save is
// done whole or refused and told; every save reported done is in the
// database (no lost update); the account set stays consistent; the journal
// holds one entry per save done, on one unbroken digest chain (each save read
// the newest digest inside its lock).
TEST_P(ConcurrentSaveTest, ConcurrentDialogsLoseNoUpdateAndTellEveryRefusal) {
  constexpr int kRoundsPerSize = 6;
  struct Tally {
    int rounds = 0;
    int saved = 0;
    int told = 0;
    int lost = 0;
    int inconsistent = 0;
    int untold = 0;
  };
  std::map<int, Tally> tallies;
  for (const int dialogs : {2, 4}) {
    Tally& tally = tallies[dialogs];
    for (int round = 0; round < kRoundsPerSize; ++round) {
      SCOPED_TRACE(std::to_string(dialogs) + " dialogs, round " + std::to_string(round));
      ++tally.rounds;
      set->SetProfile("GL", "StartPeriod", "1");
      const int periodsBefore = static_cast<int>(StoredStarts(2008).size());
      const std::string layout = periodsBefore == 12 ? "13" : "12";
      const std::string date3 = March(2 + round);
      const std::string date5 = "2008-05-" + March(10 + round).substr(8);
      const std::size_t entriesBefore = contracts::ReadJournalRows(*set->Open()).size();
      struct Saver {
        std::unique_ptr<ChildProcess> child;
        std::function<bool()> changeStored;  // the saver's own change is in the database
      };
      std::vector<Saver> savers;
      const auto start = [&](int row, const std::string& date, int steps, const std::string& toLayout,
                             std::function<bool()> stored) {
        savers.push_back({std::make_unique<ChildProcess>(
                              SaverArgs(set->Context(), set->ConnectString(), row, date, steps, 10000, toLayout)),
                          std::move(stored)});
      };
      {
        auto holder = set->Open();
        contracts::SaveScope lock(*holder, set->ConnectString());
        // The lost-update pair of every round: a layout saver against a
        // saver that only steps the start period.
        start(4, "-", 0, layout, [&] { return static_cast<int>(StoredStarts(2008).size()) != periodsBefore; });
        start(4, "-", 1, "-", [&] { return set->StoredProfile("GL", "StartPeriod") == "2"; });
        if (dialogs == 4) {
          start(4, date3, 0, "-", [&] { return StoredStarts(2008).at(2) == date3; });
          start(6, date5, 0, "-", [&] { return StoredStarts(2008).at(4) == date5; });
        }
        for (auto& saver : savers) {
          EXPECT_TRUE(saver.child->WaitForOutput("ready\n", std::chrono::seconds(60))) << saver.child->Output();
        }
      }
      int savedThisRound = 0;
      for (auto& saver : savers) {
        const int code = saver.child->Wait();
        const std::string& output = saver.child->Output();
        if (code == 0) {
          ++tally.saved;
          ++savedThisRound;
          if (!saver.changeStored()) {
            ++tally.lost;
            ADD_FAILURE() << "a save reported done is not in the database: " << output;
          }
        } else if (code == 3 &&
                   (output.find(kConflictText) != std::string::npos || output.find(kBusyText) != std::string::npos)) {
          ++tally.told;
        } else {
          ++tally.untold;
          ADD_FAILURE() << "a save was neither done nor refused clearly (exit " << code << "): " << output;
        }
      }
      EXPECT_GE(savedThisRound, 1) << "no save went through";
      const auto rows = contracts::ReadJournalRows(*set->Open());
      EXPECT_EQ(rows.size(), entriesBefore + static_cast<std::size_t>(savedThisRound));
      const contracts::ChainVerdict chain = contracts::VerifyJournalChain(rows, std::nullopt);
      EXPECT_EQ(chain.state, contracts::ChainVerdict::State::Whole)
          << "the chain breaks at entry " << chain.brokenAt.value_or(0);
      EXPECT_EQ(chain.unverified, 0);
      const auto problems = AccountSetProblems(*set);
      if (!problems.empty()) ++tally.inconsistent;
      for (const auto& problem : problems) ADD_FAILURE() << problem;
    }
  }
  for (const auto& [dialogs, tally] : tallies) {
    const std::string report = std::to_string(tally.rounds) + " rounds of " + std::to_string(dialogs) +
                               " dialogs: " + std::to_string(tally.saved) + " saved, " + std::to_string(tally.told) +
                               " refused and told, " + std::to_string(tally.untold) + " not told, " +
                               std::to_string(tally.lost) + " lost updates, " + std::to_string(tally.inconsistent) +
                               " inconsistent account sets";
    std::cout << "[ faults ] " << EngineName(GetParam()) << " " << report << std::endl;
    RecordProperty("concurrent " + std::to_string(dialogs), report);
    EXPECT_EQ(tally.lost, 0);
    EXPECT_EQ(tally.untold, 0);
    EXPECT_EQ(tally.inconsistent, 0);
  }
}

// Another connection holds a transaction on ICBal for longer than the save
// may wait.
TEST_P(ConcurrentSaveTest, LongTransactionOnTheBalanceTableEndsTheSaveWithAMessage) {
  contracts::SetSaveLockTimeoutMs(1500);
  set->SetProfile("GL", "StartPeriod", "1");
  ASSERT_TRUE(Open());
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  ASSERT_TRUE(EditCell(4, March(20)));
  {
    // A check column on another formula, so that the save has to rebuild it.
    auto connection = set->Open();
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 1000));
  }
  const AccountSnapshot before = TakeSnapshot(*set->Open());

  auto holder = set->Open();
  holder->Begin();
  if (GetParam() == Engine::SQLite) {
    holder->Execute("UPDATE ICBal SET FAccountID = FAccountID WHERE FAccountID = ?", {1});
  } else {
    holder->Query("SELECT COUNT(*) FROM ICBal");
  }
  AnswerOk();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ClickOK());
  const auto waited = std::chrono::steady_clock::now() - started;
  holder->Rollback();
  contracts::SetSaveLockTimeoutMs(10000);

  EXPECT_TRUE(form->IsLoaded());
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), kBusyText);
  // SQLite waits for its busy timeout of 5 s, PostgreSQL for the lock timeout.
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_EQ(TakeSnapshot(*set->Open()), before);
  EXPECT_FALSE(form->m_bSaveSet);
}

// Two people open the dialog on one account set; the first saves, then the
// second, whose dialog still shows what was stored before. Writing the
// second save would undo the first (or leave 13 periods stored with a ledger
// and check column of 12): it is refused with a message, nothing of it is
// written, and the dialog stays open. So also for a year that is not the
// start year, where only the periods tell the two saves apart (the ledger's
// entries were saved before, as both dialogs read them, or the ledger is
// closed and a save writes none).
TEST_P(ConcurrentSaveTest, ASaveOverAnotherUsersSaveIsRefusedAndTold) {
  using Change = std::function<void(ConcurrentSaveTest&)>;
  const Change layout13 = [](ConcurrentSaveTest& t) {
    ASSERT_TRUE(t.ClickCheck());
    ASSERT_TRUE(t.ClickOpt13());
  };
  const Change stepPeriod = [](ConcurrentSaveTest& t) { t.SpinPeriod(1); };
  const auto date = [](int row, const std::string& text) -> Change {
    return [row, text](ConcurrentSaveTest& t) {
      if (t.form->chkMonth.Value() != 0) {
        ASSERT_TRUE(t.ClickCheck());
      }
      ASSERT_TRUE(t.EditCell(row, text));
    };
  };
  const Change date4 = date(4, March(10));
  const Change date6 = date(6, "2008-05-12");
  const struct {
    const char* name;
    Change first;
    bool firstChangesDates;  // then a success box follows its save
    Change second;
    const char* shownNode = nullptr;  // the year both dialogs show, when not the start year
    bool settingsSaved = false;       // the ledger's entries are saved before the dialogs open
    bool closed = false;
  } cases[] = {
      {"layout saver, then profile-only saver", layout13, true, stepPeriod},
      {"profile-only saver, then layout saver", stepPeriod, false, layout13},
      {"two savers of different periods", date4, true, date6},
      {"two profile-only savers", stepPeriod, false, stepPeriod},
      {"two savers of different periods of 2009, after the start year", date(4, "2009-03-10"), true,
       date(6, "2009-05-12"), "2009a", true},
      {"closed ledger: two savers of different periods of 2009", date(4, "2009-03-10"), true, date(6, "2009-05-12"),
       "2009a", false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Start(GetParam());
    set->AddCalendarYears({2008, 2009});
    set->SetProfile("GL", "StartYear", "2008");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 50);
    if (row.settingsSaved) {
      ASSERT_TRUE(Open());
      ASSERT_TRUE(ClickOK());
      ASSERT_FALSE(form->IsLoaded()) << "the settings were not saved";
      ASSERT_EQ(set->StoredProfile("GL", "YearDifference"), "0");
      form = std::make_unique<dialog::frmFiscal>();
      form->m_sToParse = set->Context();
      form->m_strConnectString = set->ConnectString();
    }
    if (row.closed) set->SetProfile("GL", "Closed", "1");

    const auto open = [&] {
      ASSERT_TRUE(Open());
      if (row.shownNode != nullptr) {
        ASSERT_TRUE(ClickNode(row.shownNode));
      }
    };
    open();
    if (HasFatalFailure()) return;
    auto second = std::make_unique<dialog::frmFiscal>();
    second->m_sToParse = set->Context();
    second->m_strConnectString = set->ConnectString();
    std::swap(form, second);
    open();
    if (HasFatalFailure()) return;
    std::swap(form, second);

    row.first(*this);
    if (HasFatalFailure()) return;
    if (row.firstChangesDates) AnswerOk();
    ASSERT_TRUE(ClickOK());
    ASSERT_FALSE(form->IsLoaded()) << "the first save did not go through";
    const AccountSnapshot first = TakeSnapshot(*set->Open());

    std::swap(form, second);
    row.second(*this);
    if (HasFatalFailure()) return;
    const std::size_t notations = ui.Notations().size();
    // A save that goes through shows its success box, which has no answer.
    bool clicked = false;
    ASSERT_NO_THROW(clicked = ClickOK()) << "the second save went through over the first";
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(form->IsLoaded()) << "the second save went through over the first";
    ASSERT_EQ(ui.Notations().size(), notations + 1) << "the person was not told";
    EXPECT_EQ(ui.Notations().back().text, kConflictText);
    EXPECT_FALSE(form->m_bSaveSet);
    EXPECT_EQ(TakeSnapshot(*set->Open()), first) << TakeSnapshot(*set->Open()).Difference(first);
    const int multiplier = static_cast<int>(StoredStarts(2008).size());
    for (const auto& problem : CheckInvariants(*set->Open(), multiplier)) ADD_FAILURE() << problem;
    form.reset();
    second.reset();
  }
}

// A dialog that saved before (Yes to "是否保存修改？" on leaving a year) and
// saves again finds its own save, not another user's.
TEST_P(ConcurrentSaveTest, TheDialogsOwnEarlierSaveIsNoConflict) {
  set->SetProfile("GL", "StartPeriod", "1");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickCheck());
  ASSERT_TRUE(EditCell(4, March(11)));
  AnswerYes();
  AnswerOk();
  ASSERT_TRUE(ClickNode("2009a"));
  ASSERT_EQ(StoredStarts(2008).at(2), March(11));
  SpinPeriod(1);
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded()) << MessageTexts().back();
  EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "2");
}

// A wait that runs out outside a save (opening the account set while the year
// tree is rebuilt) gives the same busy message, in the person's language,
// never the engine's "database is locked".
TEST_P(ConcurrentSaveTest, AWaitOnAStartYearStepTellsTheBusyMessageInThePersonsLanguage) {
  if (GetParam() != Engine::SQLite) GTEST_SKIP() << "PostgreSQL readers never wait on a writer";
  host::SetHostLanguage("en");
  localisation::ResetForTests();
  ASSERT_TRUE(Open());
  auto holder = set->Open();
  holder->Execute("BEGIN EXCLUSIVE");  // readers wait too
  AnswerOk();
  SpinYear(1);
  holder->Rollback();

  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "This account set is being saved by another user. Please try again later.");
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentSaveTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
