// The dialog's window and controls, its activation from the profile, and how
// OK, Close and unloading end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"

namespace ostrel::testing {
namespace {

using platform::Geometry;

// How many files this process holds open whose path begins with the SQLite
// account set's file (the database, its journal).
int OpenFilesUnder(const std::string& connectString) {
  // The path is taken as everything after this key to the end of the string, so the key has to be
  // the last entry. The match is exact in case and spacing.
  const std::string key = "Data Source=";
  const std::size_t at = connectString.find(key);
  // A connect string without the key gives -1, not 0, so a caller that expects 0 open files fails
  // instead of passing by accident.
  if (at == std::string::npos) return -1;
  // The links in /proc/self/fd hold absolute, resolved paths, so the path has to be resolved too
  // before the two can match. canonical throws when the file does not exist.
  const std::string path = std::filesystem::canonical(connectString.substr(at + key.size())).string();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // With the error_code overload, a descriptor that goes away during the walk is skipped and
    // does not end the test with an exception.
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    // rfind with position 0 tests for a prefix: for /tmp/a.db, an open /tmp/a.db-journal counts as
    // well.
    if (!error && target.string().rfind(path, 0) == 0) ++count;
  }
  return count;
}

// Runs without the dialog fixture: the form is only constructed, with no account set and no load,
// so the values are those the constructor gives.
TEST(FrmFiscalDesignTest, ControlsAsDesigned) {
  dialog::frmFiscal form;
  EXPECT_EQ(form.Caption(), "会计期间");
  EXPECT_EQ(form.ClientWidth(), 7575);
  EXPECT_EQ(form.ClientHeight(), 6075);
  struct Case {
    platform::Control* control;
    std::string caption;
    Geometry place;
    std::string font;  // "" for none of its own
  };
  // Places are left, top, width, height. Each spin control starts where its text box ends: 1560 +
  // 1095 = 2655 for the year and 4680 + 1080 = 5760 for the period, so moving or widening a box
  // means moving its spin control too.
  const std::vector<Case> cases = {
      {&form.Label7, "启用会计年度：", {200, 180, 1260, 180}, "宋体"},
      {&form.txtCurYear, "", {1560, 120, 1095, 330}, "Arial"},
      {&form.udCurYear, "", {2655, 120, 240, 270}, ""},
      {&form.Label8, "启用会计期间：", {3360, 180, 1260, 180}, "宋体"},
      {&form.txtCurPeriod, "", {4680, 120, 1080, 330}, "Arial"},
      {&form.udCurPeriod, "", {5760, 120, 240, 285}, ""},
      {&form.Frame1_0, "", {0, 600, 7815, 30}, ""},
      {&form.Label2, "会计年度", {200, 720, 2535, 255}, "宋体"},
      {&form.chkMonth, "自然年度会计期间", {2880, 720, 1935, 255}, "宋体"},
      {&form.Label1, "会计期间数", {5040, 720, 900, 180}, "宋体"},
      {&form.opt12, "12", {6120, 720, 615, 255}, "Arial"},
      {&form.opt13, "13", {6840, 720, 615, 255}, "Arial"},
      {&form.tvwPeriod, "", {120, 1080, 2535, 4335}, "宋体"},
      {&form.qr, "", {2880, 1080, 4575, 4335}, "宋体"},
      {&form.Frame1_1, "", {0, 5520, 7935, 30}, ""},
      {&form.cmdOK, "确认(&O)", {5160, 5640, 1095, 315}, "宋体"},
      {&form.cmdCancel, "关闭(&C)", {6360, 5640, 1095, 315}, "宋体"},
  };
  for (const Case& c : cases) {
    // A non-negative index is added to the name, so that controls sharing a name can be told apart
    // in a failure.
    SCOPED_TRACE(c.control->Name() + (c.control->Index() >= 0 ? std::to_string(c.control->Index()) : ""));
    EXPECT_EQ(c.control->Caption(), c.caption);
    const Geometry& place = c.control->Place();
    EXPECT_EQ((std::vector{place.left, place.top, place.width, place.height}),
              (std::vector{c.place.left, c.place.top, c.place.width, c.place.height}));
    EXPECT_EQ(c.control->DesignFont().name, c.font);
    if (!c.font.empty()) {
      EXPECT_EQ(c.control->DesignFont().size, 9.0);
    }
    // The lookup has to return this very object, not an equal one, hence the comparison of
    // pointers.
    EXPECT_EQ(form.FindControl(c.control->Name(), c.control->Index()), c.control);
  }
  // Both boxes start at the lower bound of their spin controls, 1900 and 1.
  EXPECT_EQ(form.txtCurYear.Text(), "1900");
  EXPECT_EQ(form.txtCurPeriod.Text(), "1");
  EXPECT_TRUE(form.txtCurYear.Locked());
  EXPECT_TRUE(form.txtCurPeriod.Locked());
  EXPECT_EQ((std::vector{form.udCurYear.Min(), form.udCurYear.Max(), form.udCurYear.Increment()}),
            (std::vector{1900, 2100, 1}));
  // Twelve is only the starting maximum; loading a year with 13 periods raises it to 13.
  EXPECT_EQ((std::vector{form.udCurPeriod.Min(), form.udCurPeriod.Max(), form.udCurPeriod.Increment()}),
            (std::vector{1, 12, 1}));
  EXPECT_EQ(&form.udCurYear.Buddy(), &form.txtCurYear);
  EXPECT_EQ(&form.udCurPeriod.Buddy(), &form.txtCurPeriod);
  EXPECT_TRUE(form.Label7.AutoSize());
  EXPECT_TRUE(form.chkMonth.CaptionOnLeft());
  EXPECT_EQ(form.DefaultButton(), &form.cmdOK);
  EXPECT_EQ(form.CancelButton(), &form.cmdCancel);
  EXPECT_EQ(form.ilCompany.Keys(), (std::vector<std::string>{"Closed", "All", "Open"}));
  EXPECT_EQ(form.tvwPeriod.Images(), &form.ilCompany);

  // The eleven controls that take part in the focus order come first in Controls(); the other six
  // in the table above, labels and frames, must not appear among them.
  std::vector<std::string> focusOrder;
  for (std::size_t i = 0; i < 11; ++i) focusOrder.push_back(form.Controls()[i]->Name());
  EXPECT_EQ(focusOrder, (std::vector<std::string>{"txtCurYear", "udCurYear", "txtCurPeriod", "udCurPeriod", "chkMonth",
                                                  "opt12", "opt13", "tvwPeriod", "qr", "cmdOK", "cmdCancel"}));
  // Nothing read so far may have created the window, and an empty tree tag means that no year is
  // shown yet.
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.tvwPeriod.Tag(), "");
}

// The window is created by the first fill's touch of the tree, and its load
// applies the host language's captions.
TEST_F(DialogTest, FirstFillLoadsTheWindowInTheHostLanguage) {
  set->AddCalendarYear(2009);
  // The language has to be in place before RefreshPeriodDate, because the load inside that call
  // applies the captions.
  host::SetHostLanguage("en");
  localisation::ResetForTests();
  EXPECT_FALSE(form->IsLoaded());
  ASSERT_TRUE(form->RefreshPeriodDate(0, 2009));
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_EQ(form->cmdOK.Caption(), "&OK");
  // Only the change away from the design caption is checked here, not the translated wording.
  EXPECT_NE(form->Caption(), "会计期间");
  EXPECT_EQ(form->txtCurYear.DesignFont().name, "Arial");
  EXPECT_EQ(SelectedKey(), "2009a");  // lShowYear selects and loads its year
  EXPECT_EQ(GridDates().front(), "2009-01-01");
}

TEST_F(DialogTest, ActivationWithoutProfileEntries) {
  // Without a StartYear entry the dialog falls back to the current year, so that year needs stored
  // periods for a node to be selected.
  set->AddCalendarYear(CurrentYear(), 13);
  ASSERT_TRUE(Open());
  const std::string year = std::to_string(CurrentYear());
  EXPECT_EQ(form->txtCurYear.Text(), year);
  // The tags keep the values found at activation while the texts follow the spin controls;
  // SecondActivationChangesNothing shows them apart, 6 against 4.
  EXPECT_EQ(form->txtCurYear.Tag(), year);
  EXPECT_EQ(form->txtCurPeriod.Text(), "1");
  EXPECT_EQ(form->txtCurPeriod.Tag(), "1");
  EXPECT_EQ(form->txtCurYear.ToolTipText(), "");  // an open ledger: nothing locks the boxes
  for (platform::Control* control :
       std::vector<platform::Control*>{&form->txtCurYear, &form->udCurYear, &form->txtCurPeriod, &form->udCurPeriod}) {
    EXPECT_TRUE(control->Enabled()) << control->Name();
  }
  EXPECT_EQ(SelectedKey(), year + "a");
  // Two null pointers would also compare equal; the key check above rules that out.
  EXPECT_EQ(form->tvwPeriod.ScrolledTo(), form->tvwPeriod.SelectedOrNull());
  EXPECT_EQ(GridDates().size(), 13u);
}

// The value is compared as text: "01" and " 1" would equal one as numbers, yet they leave the
// ledger open.
TEST_F(DialogTest, OnlyClosedExactlyOneClosesTheLedger) {
  struct Case {
    const char* value;  // nullptr: the entry holds Null
    bool closed;
  };
  const std::vector<Case> cases = {{"1", true},   {"0", false}, {"01", false},
                                   {" 1", false}, {"", false},  {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? std::string("'") + c.value + "'" : "Null");
    Start(contracts::Engine::SQLite);
    set->AddCalendarYear(2009, 13);
    set->SetProfile("GL", "StartYear", "2009");
    if (c.value != nullptr) {
      set->SetProfile("GL", "Closed", c.value);
    } else {
      // Written in SQL so that the entry exists but holds Null, which is a different case from the
      // empty string and from no entry at all.
      set->Open()->Execute(
          "INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', 'Closed', NULL, 0)");
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(form->txtCurYear.ToolTipText(), c.closed ? "总账已结账，启用会计年度和会计期间不能修改" : "");
    EXPECT_EQ(form->txtCurYear.Enabled(), !c.closed);
    EXPECT_EQ(form->udCurYear.Enabled(), !c.closed);
    EXPECT_EQ(form->txtCurPeriod.Enabled(), !c.closed);
    EXPECT_EQ(form->udCurPeriod.Enabled(), !c.closed);
  }
}

// Profile values that name no year: the boxes show them, no year is loaded,
// nothing is said, and nothing fails.
TEST_F(DialogTest, StartYearWithoutNodeOpensWithEmptyGrid) {
  struct Case {
    const char* year;
    const char* period;
  };
  // 2012 is a proper year but only 2013 is stored, so it has no node; "abc" is not a number at
  // all. Both must reach the boxes unaltered.
  for (const Case& c : {Case{"2012", "3"}, Case{"abc", "x"}}) {
    SCOPED_TRACE(c.year);
    Start(contracts::Engine::SQLite);
    set->AddCalendarYear(2013, 13);
    set->SetProfile("GL", "StartYear", c.year);
    set->SetProfile("GL", "StartPeriod", c.period);
    ASSERT_TRUE(Open());
    EXPECT_EQ(form->txtCurYear.Text(), c.year);
    EXPECT_EQ(form->txtCurPeriod.Text(), c.period);
    EXPECT_EQ(form->txtCurPeriod.Tag(), c.period);
    // The one row left is the heading; periods start at row 2.
    EXPECT_EQ(form->qr.RowCount(), 1);
    EXPECT_EQ(SelectedKey(), "");
    EXPECT_TRUE(MessageTexts().empty());
  }
}

// A later activation (the window becoming active again) keeps what the person
// has stepped.
TEST_F(DialogTest, SecondActivationChangesNothing) {
  set->AddCalendarYear(2009, 13);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "4");
  ASSERT_TRUE(Open());
  SpinPeriod(2);
  ASSERT_EQ(form->txtCurPeriod.Text(), "6");
  // Stored only after the first activation, so the ledger would turn closed here if Activate read
  // the profile again.
  set->SetProfile("GL", "Closed", "1");
  form->Activate();
  EXPECT_EQ(form->txtCurPeriod.Text(), "6");
  // Were the tag renewed to 6, the step from 4 would no longer count as a change when the dialog
  // closes.
  EXPECT_EQ(form->txtCurPeriod.Tag(), "4");
  EXPECT_EQ(form->txtCurYear.ToolTipText(), "");  // still open
  EXPECT_TRUE(form->txtCurYear.Enabled());
  EXPECT_TRUE(form->udCurPeriod.Enabled());
}

TEST_F(DialogTest, CloseAsksOnlyWhenSomethingChanged) {
  struct Case {
    const char* name;
    std::function<void(DialogTest&)> act;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](DialogTest&) {}, false},
      {"period stepped up and back",
       [](DialogTest& t) {
         // The period goes from 1 to 2 and back to 1: what counts is the final value, not that a
         // step was made.
         t.SpinPeriod(1);
         t.SpinPeriod(-1);
       },
       false},
      {"period stepped", [](DialogTest& t) { t.SpinPeriod(1); }, true},
      {"year stepped", [](DialogTest& t) { t.SpinYear(1); }, true},
      {"start date edited", [](DialogTest& t) { ASSERT_TRUE(t.EditCell(3, "2009-02-20")); }, true},
      // Close compares before an open edit is finished.
      {"edit still open",
       [](DialogTest& t) {
         ASSERT_TRUE(t.form->qr.BeginEdit(3, 2));
         t.form->qr.TypeText("2009-02-20");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(contracts::Engine::SQLite);
    set->AddCalendarYear(2009, 13);
    // Gives the case that steps the start year from 2009 to 2010 a year with periods to load.
    set->AddCalendarYear(2010, 13);
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    c.act(*this);
    // Drops whatever the action itself reported, so the messages checked below come from Close
    // alone.
    ui.ClearEvents();
    // Answers are queued before the click that raises the question, here and in the other tests.
    if (c.asks) AnswerNo();
    ASSERT_TRUE(ClickClose());
    EXPECT_EQ(MessageTexts(), c.asks ? std::vector<std::string>{"是否保存修改？"} : std::vector<std::string>{});
    if (c.asks) {
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].buttons, platform::MsgButtons::YesNo);
    }
    EXPECT_FALSE(form->IsLoaded());
    // The connection and its result set are released: no file of the account
    // set stays open.
    EXPECT_EQ(OpenFilesUnder(set->ConnectString()), 0);
    // Index 1 is period 2, which the grid shows in row 3. The edited 2009-02-20 must not have been
    // stored, whether No was answered or nothing was asked.
    EXPECT_EQ(StoredStarts(2009)[1], "2009-02-01");
    EXPECT_EQ(form->GetProfile("GL", "StartYear"), "");  // no connection left: nothing read
    EXPECT_FALSE(form->m_bSaveSet);
  }
}

// Close with Yes runs OK: the change is saved and the dialog closes.
TEST_F(DialogTest, CloseWithYesSavesThroughOk) {
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  // No StartPeriod is stored, so the period starts at 1 and two steps make it 3, the value
  // expected in the table below.
  SpinPeriod(2);
  AnswerYes();
  ASSERT_TRUE(ClickClose());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_TRUE(form->m_bSaveSet);
  // Read through the account set because the closed form has no connection left to read with.
  auto records = set->Open()->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory='GL' AND FKey='StartPeriod'");
  ASSERT_FALSE(records->Eof());
  EXPECT_EQ(records->Field(0).ToText(), "3");
}

// A failure inside the save reaches the person as a warning; the dialog stays
// open with the change in place, and Close still closes it.
TEST_F(DialogTest, SaveFailureIsShownAndOkKeepsTheDialog) {
  set->AddCalendarYear(2009, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  SpinPeriod(1);
  // Set up after Open, so activation still reads the profile normally. It lasts to the end of the
  // test, so the save started by Close fails as well.
  platform::ScopedRegistryOverride registry;
  registry.Register(contracts::kProgIdSystemProfile, []() -> platform::ComponentPtr { return nullptr; });
  AnswerOk();
  // The click succeeds although the save fails: the error ends in the message box and does not
  // reach the caller.
  ASSERT_TRUE(ClickOK());
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].icon, platform::MsgIcon::Warning);
  // The warning has to name the component that could not be created.
  EXPECT_NE(ui.MessageBoxes()[0].text.find(contracts::kProgIdSystemProfile), std::string::npos);
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_EQ(form->txtCurPeriod.Text(), "2");

  // The answers are used in order: Yes to the question about saving, then OK to the warning from
  // the second failed save.
  AnswerYes();
  AnswerOk();
  ASSERT_TRUE(ClickClose());
  EXPECT_FALSE(form->IsLoaded());
  // Unlike in CloseWithYesSavesThroughOk, the flag stays false: the window is gone but nothing was
  // saved.
  EXPECT_FALSE(form->m_bSaveSet);
}

}  // namespace
}  // namespace ostrel::testing
