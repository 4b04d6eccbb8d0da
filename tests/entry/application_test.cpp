/*
 * Drives Application::WinShow the way a host does, on real SQLite account sets and a headless
 * screen, and checks the Boolean it answers. The person at the dialog is played by a modal script,
 * which gets the open form while WinShow is still running. Scripts and message-box answers must
 * therefore be in place before the call, and what the script saw is checked after it. Saves that
 * change stored data are judged by the notice shown or by reading the database back. One
 * Application serves the successive calls of a test, so that anything left over from an earlier
 * call would show.
 */
#include "entry/application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "host_setup.h"
#include "platform/headless_ui.h"
#include "support/account_sets.h"

namespace ostrel::entry {
namespace {

using platform::MsgAnswer;
using platform::MsgIcon;
using platform::UiEvent;
using testing::TestAccountSet;

// A SQLite account set whose ledger starts in period 1 of `year`.
std::unique_ptr<TestAccountSet> AccountSet(int year) {
  auto set = TestAccountSet::Create(contracts::Engine::SQLite);
  set->AddCalendarYear(year);
  set->SetProfile("GL", "StartYear", std::to_string(year));
  set->SetProfile("GL", "StartPeriod", "1");
  // The ledger must be open: a closed one writes no profile entries, and a test below reads
  // StartPeriod back after a save.
  set->SetProfile("GL", "Closed", "0");
  return set;
}

// The reference cast throws std::bad_cast for a form of another type, so a script cannot go on
// with the wrong dialog.
dialog::frmFiscal& Dialog(platform::Form& form) {
  return dynamic_cast<dialog::frmFiscal&>(form);
}

// The host setup is declared before the application, so it is built first and destroyed last; the
// registrations and the screen outlast the object that uses them.
class WinShowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The two checks catch opposite errors: a box that no answer was queued for, and a queued
    // answer that no box used up. A test thus has to queue exactly as many answers as it expects
    // boxes.
    EXPECT_EQ(host.ui.Unanswered().size(), expectedUnanswered) << "a message box went unanswered";
    EXPECT_EQ(host.ui.PendingAnswers(), 0u) << "a message the test expected was not shown";
  }

  testing::HostSetup host;
  Application app;
  // Raised only by the test that leaves a warning without an answer on purpose.
  std::size_t expectedUnanswered = 0;
};

TEST_F(WinShowTest, AnswersWhetherTheDialogSaved) {
  struct Case {
    const char* what;
    std::function<void(dialog::frmFiscal&)> person;
    std::vector<MsgAnswer> answers;
    bool saved;
  };
  // OK counts as saved even when nothing was changed, but then no notice appears, so that case
  // queues no answer.
  const std::vector<Case> cases = {
      {"close box", [](dialog::frmFiscal&) {}, {}, false},
      {"关闭(&C)", [](dialog::frmFiscal& f) { ASSERT_TRUE(f.cmdCancel.UserClick()); }, {}, false},
      {"确认(&O) with nothing changed", [](dialog::frmFiscal& f) { ASSERT_TRUE(f.cmdOK.UserClick()); }, {}, true},
      {"确认(&O) after a date was typed",
       [](dialog::frmFiscal& f) {
         ASSERT_TRUE(f.chkMonth.UserClick());  // calendar months off: the dates become editable
         // Row 4 holds period 3, as row 1 is the heading; column 2 is the start date, which moves
         // from 2009-03-01 to 2009-03-15.
         ASSERT_TRUE(f.qr.BeginEdit(4, 2));
         f.qr.TypeText("2009-03-15");
         f.qr.EndEdit();
         ASSERT_TRUE(f.cmdOK.UserClick());
       },
       {MsgAnswer::Ok},  // the success notice
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new account set for each case keeps the date stored by one from showing up in another.
    auto set = AccountSet(2009);
    // The screen is shared by all cases, so the events of the previous one must go before the
    // counts below are taken.
    host.ui.ClearEvents();
    for (MsgAnswer answer : c.answers) host.ui.QueueAnswer(answer);
    bool ran = false;
    host.ui.SetModalScript([&](platform::Form& form) {
      ran = true;
      // A failed ASSERT in the person's steps leaves only that lambda; WinShow still returns and
      // the checks after it still run.
      c.person(Dialog(form));
    });
    EXPECT_EQ(app.WinShow(set->Context()), c.saved);
    // Needed beside the answer: a dialog that did not open would also give false, just as the
    // close box does.
    EXPECT_TRUE(ran);
    EXPECT_EQ(host.Count(UiEvent::Kind::ModalStart), 1u);
    EXPECT_EQ(host.Count(UiEvent::Kind::MessageBox), c.answers.size());
  }
}

TEST_F(WinShowTest, EachCallParsesItsOwnStringIntoAFreshDialog) {
  auto first = AccountSet(2009);
  auto second = AccountSet(2015);
  struct Seen {
    std::string connectString;
    std::string toParse;
    bool saveSetAtStart = true;
    std::vector<std::string> years;
  };
  std::vector<Seen> seen;
  bool pressOk = true;
  host.ui.SetModalScript([&](platform::Form& form) {
    dialog::frmFiscal& f = Dialog(form);
    Seen s{f.m_strConnectString, f.m_sToParse, f.m_bSaveSet, {}};
    // Nodes are numbered from 1. The node with the key All is no year and is left out.
    for (int i = 1; i <= f.tvwPeriod.Nodes().Count(); ++i) {
      const std::string& key = f.tvwPeriod.Nodes().Item(i).Key();
      if (key != "All") s.years.push_back(f.tvwPeriod.Nodes().Item(i).Text());
    }
    seen.push_back(s);
    if (pressOk) f.cmdOK.UserClick();
  });

  const std::string firstContext = first->Context("AcctType=gy");
  EXPECT_TRUE(app.WinShow(firstContext));
  ASSERT_NE(app.Context(), nullptr);
  // True because of the AcctType entry, which only the first context carries.
  EXPECT_TRUE(app.Context()->IsIndustry());

  pressOk = false;
  const std::string secondContext = second->Context();
  EXPECT_FALSE(app.WinShow(secondContext));  // the first dialog's m_bSaveSet is gone

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].connectString, first->ConnectString());
  EXPECT_EQ(seen[0].toParse, firstContext);
  EXPECT_EQ(seen[0].years, std::vector<std::string>{"2009"});
  EXPECT_EQ(seen[1].connectString, second->ConnectString());
  EXPECT_EQ(seen[1].toParse, secondContext);
  EXPECT_FALSE(seen[1].saveSetAtStart);
  EXPECT_EQ(seen[1].years, std::vector<std::string>{"2015"});
  // The parser now holds the second context only.
  EXPECT_EQ(app.Context()->PropsString(), secondContext);
  // A value kept from the first call would answer true here; without AcctType in the second
  // context the question has to fail.
  EXPECT_THROW(app.Context()->IsIndustry(), platform::Error);
}

TEST_F(WinShowTest, WithoutAUsableDatabaseOneWarningAndNoDialog) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no ConnectString", "UserName=tester;UserID=16394"},
      {"empty context", ""},
      {"database refuses the connection string", "ConnectString={Provider=SQLite;Data Source=/nonexistent/acct.db}"},
  };
  for (const auto& [what, context] : cases) {
    SCOPED_TRACE(what);
    host.ui.ClearEvents();
    // Exactly one answer: a second warning would go unanswered and a missing one would leave this
    // answer pending, and TearDown reports either.
    host.ui.QueueAnswer(MsgAnswer::Ok);
    bool ran = false;
    host.ui.SetModalScript([&](platform::Form&) { ran = true; });
    EXPECT_FALSE(app.WinShow(context));
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.Count(UiEvent::Kind::ModalStart), 0u);
    // Stops before the indexing below if no box was shown.
    ASSERT_EQ(host.ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.ui.MessageBoxes()[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(host.ui.MessageBoxes()[0].text.empty());
  }
}

TEST_F(WinShowTest, RepeatedKeyKeepsTheEntriesBeforeItAndTheDialogRuns) {
  auto set = AccountSet(2009);
  std::string connectString;
  host.ui.SetModalScript([&](platform::Form& form) { connectString = Dialog(form).m_strConnectString; });
  // False because the script only reads and does not press OK. The added username differs from the
  // UserName already there in case alone, and still counts as a repeat.
  EXPECT_FALSE(app.WinShow(set->Context("username=again;LANGUAGE=cht")));
  EXPECT_EQ(connectString, set->ConnectString());
  EXPECT_EQ(app.Context()->UserName(), "tester");
  EXPECT_THROW(app.Context()->LanguageID(), platform::Error);  // behind the repeated key
}

// The host components read the context as the dialog did, so a dialog that
// opened on it can save.
TEST_F(WinShowTest, RepeatedKeyAfterConnectStringStillSaves) {
  auto set = AccountSet(2009);
  host.ui.SetModalScript([&](platform::Form& form) {
    dialog::frmFiscal& f = Dialog(form);
    // One click raises the start period from 1 to 2 and leaves the period dates alone.
    ASSERT_TRUE(f.udCurPeriod.UserClickUp());
    ASSERT_TRUE(f.cmdOK.UserClick());
  });
  EXPECT_TRUE(app.WinShow(set->Context("username=again")));
  // The success notice belongs to changed dates; a changed start period is saved without one.
  EXPECT_EQ(host.Count(UiEvent::Kind::MessageBox), 0u);
  auto stored =
      set->Open()->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = ?", {"StartPeriod"});
  EXPECT_EQ(stored->Field(0).ToText(), "2");
}

TEST_F(WinShowTest, NothingEscapesToTheHost) {
  // No answer queued for the warning: the screen gives up, and WinShow still
  // answers instead of letting that reach the host.
  expectedUnanswered = 1;
  EXPECT_FALSE(app.WinShow("UserName=tester"));
  EXPECT_EQ(host.ui.Unanswered().size(), 1u);

  auto set = AccountSet(2009);
  // The exception starts inside the dialog's modal run and has to pass through WinShow's own
  // handling, which turns it into false.
  host.ui.SetModalScript([](platform::Form&) { throw std::runtime_error("the person's script fails"); });
  EXPECT_FALSE(app.WinShow(set->Context()));
  // The next call works as ever.
  bool ran = false;
  host.ui.SetModalScript([&](platform::Form&) { ran = true; });
  EXPECT_FALSE(app.WinShow(set->Context()));
  // The answer is false in the failing call too, so only this flag proves that the dialog opened
  // again.
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace ostrel::entry
