// Saving the settings through OK: the period commit, the profile entries, the
// rebuild of ICBal's check column, the success message and the refusals shown
// through the notation dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "contracts/journal_table.h"
#include "dialog_fixture.h"
#include "login/cparse.h"
#include "periods/layouts.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"
#include "saving_fakes.h"

namespace ostrel::testing {
namespace {

using platform::Variant;

// An account set with the calendar years 2008 and 2009, the ledger starting
// in 2009 period 1, and balance rows for 2009.
class SavingTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    if (!StartOnTwoCalendarYears("2009")) return;
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 6);
  }

  // Opens the dialog on 2009 with its start dates editable.
  void OpenEditable() {
    ASSERT_TRUE(Open());
    ASSERT_EQ(SelectedKey(), "2009a");
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
    ASSERT_EQ(form->chkMonth.Value(), 0);
  }

  // A person's save: 2009-03-15 typed into period 3 of the editable 2009 and
  // OK pressed, the success message acknowledged; the dialog closes, having
  // saved.
  void SaveTypedStart() {
    OpenEditable();
    ASSERT_TRUE(EditCell(4, "2009-03-15"));
    AnswerOk();
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_TRUE(form->m_bSaveSet);
  }

  // FCheck - FYear * multiplier - FPeriod over every balance row: all zero when
  // the column carries that multiplier.
  bool BalanceCheckIs(int multiplier) {
    auto records = set->Open()->Query("SELECT FYear, FPeriod, FCheck FROM ICBal");
    if (records->Eof()) ADD_FAILURE() << "no balance rows";
    for (; !records->Eof(); records->MoveNext()) {
      const double expected = records->Field(0).ToDouble() * multiplier + records->Field(1).ToDouble();
      if (records->Field(2).ToDouble() != expected) return false;
    }
    return true;
  }

  // Puts the check column on a formula no save would write, so that a test
  // sees whether a rebuild ran.
  void SpoilBalanceCheck() {
    auto connection = set->Open();
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 1000));
  }
};

// The whole request: a person types 2009-03-15 into period 3 and presses OK,
// with the real host components doing their part.
TEST_P(SavingTest, TypedStartIsCommittedAndTheSettingsSaved) {
  ASSERT_NO_FATAL_FAILURE(SaveTypedStart());
  EXPECT_EQ(StoredStarts(2009), (std::vector<std::string>{"2009-01-01", "2009-02-01", "2009-03-15", "2009-04-15",
                                                          "2009-05-15", "2009-06-15", "2009-07-15", "2009-08-15",
                                                          "2009-09-15", "2009-10-15", "2009-11-15", "2009-12-15"}));
  const auto ends = set->StoredEnds(2009);
  ASSERT_EQ(ends.size(), 12u);
  EXPECT_EQ(ends[1], "2009-03-14");
  // Years before the ledger's start year go with the commit.
  EXPECT_EQ(StoredYears(), std::vector<int>{2009});
  EXPECT_FALSE(set->WorkTableExists());

  EXPECT_EQ(set->StoredProfile("GL", "YearDifference"), "0");
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2009");
  EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "1");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodByMonth"), "0");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
  EXPECT_EQ(set->StoredProfile("PA", "PeriodCount"), "12");
  EXPECT_EQ(set->StoredProfile("PA", "StartYear"), "2009");
  EXPECT_EQ(set->StoredProfile("PA", "StartPeriod"), "1");
  EXPECT_EQ(set->StoredProfile("PA", "PeriodByMonth"), "0");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodDates"), "010102010315041505150615071508150915101511151215");
  EXPECT_TRUE(BalanceCheckIs(12));

  const auto boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "会计期间修改成功！");
  EXPECT_EQ(boxes[0].title, "Quorin提示");
  EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Information);
  EXPECT_EQ(boxes[0].buttons, platform::MsgButtons::Ok);
}

TEST_P(SavingTest, ProfileEntriesAreWrittenInOrderWithTheirTypes) {
  RecordingHost host;
  OpenEditable();
  ASSERT_TRUE(ClickOpt13());
  const std::string context = form->m_sToParse;
  AnswerOk();
  ASSERT_TRUE(ClickOK());

  const auto& calls = host.journal->profileCalls;
  const std::vector<std::string> keys = {"GL/YearDifference", "GL/StartYear",   "GL/StartPeriod", "GL/PeriodByMonth",
                                         "GL/PeriodCount",    "PA/PeriodCount", "PA/StartYear",   "PA/StartPeriod",
                                         "PA/PeriodByMonth",  "GL/PeriodDates"};
  ASSERT_EQ(host.journal->ProfileKeys(), keys);
  const std::vector<Variant> values = {Variant(0.0),         Variant("2009"),
                                       Variant("1"),         Variant(int16_t{0}),
                                       Variant(int32_t{13}), Variant(int32_t{13}),
                                       Variant("2009"),      Variant("1"),
                                       Variant(int16_t{0}),  Variant(std::string(periods::kTemplate13))};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(calls[i].value, values[i]);  // type and value
    EXPECT_EQ(calls[i].context, context);
    EXPECT_TRUE(calls[i].flag);
  }
  EXPECT_TRUE(BalanceCheckIs(13));
}

// The journal names the user of the context the dialog now holds, read as
// the dialog reads it (a repeated key ends it): a context handed in parsed
// counts only while it is the one in m_sToParse, and a context a component
// or host changed is read again.
TEST_P(SavingTest, TheJournalNamesTheUserOfTheContextTheDialogHolds) {
  const std::string connect = "ConnectString={" + set->ConnectString() + "};";
  struct Case {
    const char* name;
    std::string context;
    std::string handed;  // parsed and handed in before the save; "" hands nothing
    contracts::StoredText user;
    contracts::StoredText id;
  };
  const std::vector<Case> cases = {
      {"a repeated key ends the context", connect + "UserName=first;UserID=7;username=again;UserID=8", "", "first",
       "7"},
      {"a context handed for another string is not used", connect + "UserName=second", connect + "UserName=stale",
       "second", std::nullopt},
      {"the handed context of this string", connect + "UserName=third;UserID=9", connect + "UserName=third;UserID=9",
       "third", "9"},
  };
  OpenEditable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->m_sToParse = c.context;
    if (!c.handed.empty()) {
      form->SetLoginContext(std::make_shared<const login::CParse>(login::ReadLoginContext(c.handed)));
    }
    ASSERT_TRUE(form->SavePro());
    const std::vector<contracts::JournalEntry> journal = contracts::ReadJournal(*set->Open());
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().user.name, c.user);  // newest first
    EXPECT_EQ(journal.front().user.id, c.id);
  }
}

TEST_P(SavingTest, YearDifferenceMeasuresFromTheLastSavedStartYear) {
  struct Case {
    const char* text;
    const char* tag;
    double difference;
  };
  const std::vector<Case> cases = {{"2009", "2009", 0}, {"2010", "2009", 1}, {"2009", "", 2009}, {"2007", "2009x", -2}};
  // Every start year saved has periods of its own.
  set->AddCalendarYear(2007);
  set->AddCalendarYear(2010);
  RecordingHost host;
  ASSERT_TRUE(Open());
  SkipInvariantsAtEnd();  // start years without periods, set behind the dialog's back
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " against tag \"" + c.tag + "\"");
    host.journal->profileCalls.clear();
    form->txtCurYear.SetText(c.text);
    form->txtCurYear.SetTag(c.tag);
    ASSERT_TRUE(form->SavePro());
    ASSERT_FALSE(host.journal->profileCalls.empty());
    EXPECT_EQ(host.journal->profileCalls[0].value, Variant(c.difference));
    EXPECT_EQ(form->txtCurYear.Tag(), c.text);
  }
}

TEST_P(SavingTest, UnchangedDatesSaveTheSettingsWithoutCommitOrMessage) {
  RecordingHost host;
  ASSERT_TRUE(Open());
  SpoilBalanceCheck();
  SpinPeriod(2);
  ASSERT_TRUE(ClickOK());

  EXPECT_FALSE(form->IsLoaded());
  EXPECT_TRUE(form->m_bSaveSet);
  EXPECT_TRUE(host.journal->updaterCalls.empty());
  EXPECT_EQ(host.journal->profileCalls.size(), 10u);
  EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "3");
  EXPECT_EQ(form->txtCurPeriod.Tag(), "3");
  EXPECT_TRUE(BalanceCheckIs(12));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009}));
}

TEST_P(SavingTest, ClosedLedgerCommitsButLeavesProfileAndBalanceAlone) {
  set->SetProfile("GL", "Closed", "1");
  set->AddCalendarYear(2010);
  RecordingHost host;
  SpoilBalanceCheck();
  ASSERT_TRUE(Open());
  ASSERT_FALSE(form->txtCurYear.Enabled());  // the ledger is closed
  // The start year's dates are locked; a later year stays editable.
  ASSERT_TRUE(ClickNode("2010a"));
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  ASSERT_TRUE(EditCell(5, "2010-04-10"));
  AnswerOk();
  ASSERT_TRUE(ClickOK());

  EXPECT_FALSE(form->IsLoaded());
  EXPECT_TRUE(form->m_bSaveSet);
  EXPECT_EQ(host.journal->order,
            (std::vector<std::string>{"ModifyPeriodDate", contracts::kProgIdGlDataCheck, contracts::kProgIdFaCardCheck,
                                      contracts::kProgIdArpAmountCheck}));
  // What the receivables check is told is proven where the checks are asked
  // (validate_commit_test.cpp); here, that a closed ledger's save asks them.
  EXPECT_EQ(StoredStarts(2010)[3], "2010-04-10");
  EXPECT_TRUE(host.journal->profileCalls.empty());
  EXPECT_TRUE(BalanceCheckIs(1000));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"会计期间修改成功！"});
}

// WinShow answers True only when something was written: OK on a closed
// ledger with the dates unchanged closes the dialog and counts as no save.
TEST_P(SavingTest, ClosedLedgerWithNothingChangedIsNoSave) {
  set->SetProfile("GL", "Closed", "1");
  RecordingHost host;
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_TRUE(host.journal->order.empty());
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_P(SavingTest, AccountSetWithoutBalanceTableSaves) {
  set->DropTable("ICBal");
  RecordingHost host;
  ASSERT_NO_FATAL_FAILURE(SaveTypedStart());
  EXPECT_EQ(host.journal->profileCalls.size(), 10u);
  EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
}

// The multiplier is the start year's number of periods: the grid's when it
// shows the start year, the stored one otherwise, whatever option is selected.
TEST_P(SavingTest, BalanceCheckMultiplierFollowsTheStartYearsPeriodCount) {
  OpenEditable();
  struct Case {
    const char* name;
    std::function<void(SavingTest&)> act;
    int multiplier;
  };
  const std::vector<Case> cases = {
      {"13 periods shown", [](SavingTest& t) { ASSERT_TRUE(t.ClickOpt13()); }, 13},
      {"12 periods shown", [](SavingTest& t) { ASSERT_TRUE(t.ClickOpt12()); }, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(*this);
    AnswerOk();  // the periods changed
    ASSERT_TRUE(form->SavePro());
    EXPECT_TRUE(BalanceCheckIs(c.multiplier));
  }
}

// FCheck orders every stored period: a 13-period year that is not the start
// year makes the multiplier 13 while PeriodCount stays 12.
TEST_P(SavingTest, BalanceCheckMultiplierCoversEveryStoredYear) {
  set->Open()->Execute("DELETE FROM t_PeriodDate WHERE FYear = 2009");
  set->AddCalendarYear(2009, 13);
  set->SetProfile("GL", "StartYear", "2008");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2009a"));
  ASSERT_TRUE(form->opt13.Value());
  SpoilBalanceCheck();
  ASSERT_TRUE(form->SavePro());
  EXPECT_TRUE(BalanceCheckIs(13));
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
}

// The two ways the multiplier used to leave a 13th period sharing FCheck with
// the next year's first, played as a person would.
TEST_P(SavingTest, MultiplierFollowsThePeriodsStoredAfterTheSave) {
  // 2009 in 13 periods, 2010 in 12, start 2009: stepping the start year to
  // 2010 and OK keep 13, for 2009 is still stored with its 13th period.
  Start(GetParam());
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  set->AddBalanceRows(2009, 4);
  set->AddBalanceRows(2010, 4);
  auto connection = set->Open();
  connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 13));
  ASSERT_TRUE(Open());
  SpinYear(1);
  ASSERT_EQ(form->txtCurYear.Text(), "2010");
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2010");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
  EXPECT_EQ(StoredStarts(2009).size(), 13u);
  EXPECT_TRUE(BalanceCheckIs(13));
  ExpectInvariantsHold();

  // 2009 to 2011 in calendar months, start 2009: 2010 laid out in 13 periods
  // and saved by stepping back to 2009, then OK: 2010 is stored with 13
  // periods and FCheck is x13 while the start year has 12.
  Start(GetParam());
  set->AddCalendarYears({2009, 2010, 2011});
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  set->AddBalanceRows(2009, 4);
  set->AddBalanceRows(2010, 4);
  ASSERT_TRUE(Open());
  SpinYear(1);
  ASSERT_EQ(SelectedKey(), "2010a");
  ASSERT_TRUE(ClickCheck());
  ASSERT_TRUE(ClickOpt13());
  AnswerYes();  // save the changes?
  AnswerOk();   // the success notice
  SpinYear(-1);
  ASSERT_EQ(form->txtCurYear.Text(), "2009");
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(StoredStarts(2010).size(), 13u);
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2009");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
  EXPECT_TRUE(BalanceCheckIs(13));
  ExpectInvariantsHold();

  // 2008 in 13 periods, 2010 to 2012 in calendar months, start 2010, FCheck
  // x12: a step down adds 2009, which the updater lays out from 2008 in 13
  // periods. The step rebuilds FCheck in its own transaction, so that Close
  // without a save leaves no two periods sharing a value.
  Start(GetParam());
  set->AddCalendarYear(2008, 13);
  set->AddCalendarYears({2010, 2011, 2012});
  set->SetProfile("GL", "StartYear", "2010");
  set->SetProfile("GL", "StartPeriod", "1");
  set->AddBalanceRows(2010, 4);
  {
    auto rebuild = set->Open();
    rebuild->ExecuteBatch(rebuild->GetDialect().RebuildBalanceCheck(*rebuild, 12));
  }
  ASSERT_TRUE(Open());
  SpinYear(-1);
  ASSERT_EQ(form->txtCurYear.Text(), "2009");
  ASSERT_EQ(StoredStarts(2009).size(), 13u);
  EXPECT_TRUE(BalanceCheckIs(13)) << "the step left FCheck x12 beside a 13th period";
  AnswerNo();  // Close asks about the start year shown
  ASSERT_TRUE(ClickClose());
  ExpectInvariantsHold();
}

// A balance table whose rows cannot feed the formula makes the rebuild fail.
void BreakBalanceTable(TestAccountSet& set) {
  set.DropTable("ICBal");
  set.Open()->Execute("CREATE TABLE ICBal (FPeriod INTEGER)");
}

// The entries were sent to the profile writer, but they went back with the
// failed save: one save is one transaction.
TEST_P(SavingTest, FailingRebuildReachesTheCallerAndTakesTheEntriesBack) {
  RecordingHost host;
  ASSERT_TRUE(Open());
  BreakBalanceTable(*set);
  form->txtCurYear.SetTag("2008");

  try {
    form->SavePro();
    FAIL() << "the rebuild did not fail";
  } catch (const platform::Error& error) {
    const std::string suffix = "    frmFiscal::SavePro()";
    ASSERT_GE(error.Source().size(), suffix.size());
    EXPECT_EQ(error.Source().substr(error.Source().size() - suffix.size()), suffix);
    EXPECT_FALSE(error.Description().empty());
  }
  EXPECT_EQ(host.journal->profileCalls.size(), 10u);
  EXPECT_EQ(set->StoredProfile("GL", "PeriodDates"), "<none>");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_EQ(form->txtCurYear.Tag(), "2008");

  // Through OK the person sees the failure and the dialog stays open.
  AnswerOk();
  ASSERT_TRUE(ClickOK());
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_FALSE(form->m_bSaveSet);
  const auto boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Warning);
}

TEST_P(SavingTest, FailingProfileWriteStopsTheSave) {
  RecordingHost host;
  host.journal->profileFailAt = 3;
  ASSERT_TRUE(Open());
  try {
    form->SavePro();
    FAIL() << "the profile write did not fail";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Source(), "OrumBase.SystemProfile    frmFiscal::SavePro()");
    EXPECT_EQ(error.Description(), "profile write refused");
  }
  EXPECT_EQ(host.journal->profileCalls.size(), 3u);
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2009");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
  EXPECT_FALSE(form->m_bSaveSet);
}

// A start-year box that holds no number: the commit refuses with a message
// when the dates changed, and entry 1 cannot be formed when they did not.
// Either way nothing is written.
// A start year that is no number fails the save before anything is written,
// the period updater included.
TEST_P(SavingTest, StartYearThatIsNoNumberWritesNothing) {
  for (const bool editDates : {true, false}) {
    SCOPED_TRACE(editDates ? "dates changed" : "dates unchanged");
    SetUp();  // a fresh account set and dialog
    RecordingHost host;
    OpenEditable();
    if (editDates) {
      ASSERT_TRUE(EditCell(4, "2009-03-15"));
    }
    form->txtCurYear.SetText("20o9");
    try {
      form->SavePro();
      FAIL() << "a start year that is no number was saved";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Number(), platform::kErrTypeMismatch);
      EXPECT_NE(error.Description().find("20o9"), std::string::npos) << error.Description();
    }
    EXPECT_TRUE(host.journal->order.empty());
    EXPECT_EQ(StoredStarts(2009)[2], "2009-03-01");
    EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009}));
    EXPECT_FALSE(form->m_bSaveSet);
  }
}

// A refusal is shown, keeps the dialog open with the edit in place, and is
// not forgotten: the next OK asks again instead of reporting success.
TEST_P(SavingTest, RefusalKeepsTheDialogOpenAndTheNextOkAsksAgain) {
  set->SetProfile("GL", "Closed", "1");
  set->AddCalendarYear(2010);
  RecordingHost host;
  host.journal->glCheck.flag = Variant(false);
  host.journal->glCheck.message = Variant("总账已结账");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2010a"));
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  ASSERT_TRUE(EditCell(5, "2010-04-10"));

  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("OK number " + std::to_string(attempt));
    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ASSERT_EQ(host.journal->notations.size(), static_cast<std::size_t>(attempt));
    const NotationCall& shown = host.journal->notations.back();
    EXPECT_EQ(shown.text, "总账已结账");
    EXPECT_EQ(shown.maxBuf, 0);
    EXPECT_EQ(shown.title, "Quorin提示");
    EXPECT_EQ(form->qr.Cell(5, 2).CellText(), "2010-04-10");
    EXPECT_EQ(StoredStarts(2010)[3], "2010-04-01");
    EXPECT_FALSE(set->WorkTableExists());
  }
  EXPECT_TRUE(ui.MessageBoxes().empty());

  // Once the ledger module allows it, the same edit goes through.
  host.journal->glCheck.flag = Variant(true);
  AnswerOk();
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_TRUE(form->m_bSaveSet);
  EXPECT_EQ(StoredStarts(2010)[3], "2010-04-10");
}

// An empty grid shows no year: OK writes nothing, says why naming the start
// year, and keeps the dialog open.
TEST_P(SavingTest, OkOnAnEmptyGridSavesNothing) {
  struct Case {
    const char* name;
    std::string startYear;
    bool breakStartYear;  // the start year's load fails at activation
  };
  const std::vector<Case> cases = {
      {"start year without periods", "2030", false},  {"negative start year", "-1", false},
      {"start year with an exponent", "1e3", false},  {"start year with a fraction", "2025.5", false},
      {"load of the start year fails", "2009", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    set->SetProfile("GL", "StartYear", c.startYear);
    if (c.breakStartYear) {
      set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 2");
    }
    SpoilBalanceCheck();
    ASSERT_TRUE(Open());
    ASSERT_EQ(form->qr.RowCount(), 1);

    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ASSERT_EQ(ui.Notations().size(), 1u);
    EXPECT_EQ(ui.Notations()[0].text, "启用会计年度" + c.startYear + "没有会计期间，不能保存。");
    EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
    EXPECT_EQ(set->StoredProfile("GL", "StartYear"), c.startYear);
    EXPECT_TRUE(BalanceCheckIs(1000));
    EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009}));

    // Nothing is pending: Close asks nothing.
    ASSERT_TRUE(ClickClose());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ui.ClearEvents();
  }
}

// The ledger's entries and the check column describe the start year, 2009
// in 13 periods, whichever year the grid shows, and whichever year OK commits.
TEST_P(SavingTest, SettingsDescribeTheStartYearNotTheYearShown) {
  for (const bool editShown : {false, true}) {
    SCOPED_TRACE(editShown ? "2010 edited" : "nothing changed");
    Start(GetParam());
    set->AddCalendarYear(2009, 13);
    set->AddCalendarYear(2010);
    set->SetProfile("GL", "StartYear", "2009");
    set->AddBalanceRows(2009, 4);
    set->AddBalanceRows(2010, 4);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickNode("2010a"));
    if (editShown) {
      ASSERT_TRUE(ClickCheck());
      ASSERT_TRUE(EditCell(4, "2010-03-15"));
      AnswerOk();  // the success notice
    }
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "13");
    EXPECT_EQ(set->StoredProfile("PA", "PeriodCount"), "13");
    EXPECT_EQ(set->StoredProfile("GL", "PeriodDates"), periods::kTemplate13);
    EXPECT_EQ(set->StoredProfile("GL", "PeriodByMonth"), "0");
    EXPECT_TRUE(BalanceCheckIs(13));
    EXPECT_EQ(StoredStarts(2010)[2], editShown ? "2010-03-15" : "2010-03-01");
  }

  // The 12-period calendar start year read back while 2010 (13) is shown.
  Start(GetParam());
  set->AddCalendarYear(2009);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  set->AddBalanceRows(2009, 4);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_TRUE(ClickOK());
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodDates"), periods::kTemplate12);
  EXPECT_EQ(set->StoredProfile("GL", "PeriodByMonth"), "1");
  // FCheck covers 2010's 13th period as well.
  EXPECT_TRUE(BalanceCheckIs(13));
}

// The start period lies among the start year's periods: opt12 brings a start
// period of 13 down to 12, and OK refuses one outside them, naming the count.
TEST_P(SavingTest, StartPeriodStaysAmongTheStartYearsPeriods) {
  Start(GetParam());
  set->AddCalendarYear(2009, 13);
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "13");
  set->AddBalanceRows(2009, 4);
  ASSERT_TRUE(Open());
  // Another year's layout leaves the start period alone.
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_TRUE(ClickNode("2009a"));
  EXPECT_EQ(form->txtCurPeriod.Text(), "13");
  ASSERT_TRUE(ClickOpt12());
  EXPECT_EQ(form->txtCurPeriod.Text(), "12");
  EXPECT_EQ(form->udCurPeriod.Max(), 12);
  AnswerOk();  // the success notice
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "12");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
  EXPECT_TRUE(BalanceCheckIs(13));  // 2010 keeps its 13 periods

  struct Case {
    const char* name;
    int periods;  // of the start year 2009
    std::string startPeriod;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"above the count", 12, "13", "启用会计期间必须在1到12之间。"},
      {"zero", 12, "0", "启用会计期间必须在1到12之间。"},
      {"no number", 13, "x", "启用会计期间必须在1到13之间。"},
      {"a fraction", 13, "2.5", "启用会计期间必须在1到13之间。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GetParam());
    ui.ClearEvents();
    set->AddCalendarYear(2009, c.periods);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", c.startPeriod);
    set->AddBalanceRows(2009, 4);
    SpoilBalanceCheck();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ASSERT_EQ(ui.Notations().size(), 1u);
    EXPECT_EQ(ui.Notations()[0].text, c.refusal);
    EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
    EXPECT_TRUE(BalanceCheckIs(1000));
  }
}

// A start year whose stored periods are neither 12 nor 13 cannot be described
// by the check column: OK refuses and writes nothing.
TEST_P(SavingTest, StartYearOfNeither12Nor13PeriodsIsRefused) {
  Start(GetParam());
  for (int p = 1; p <= 10; ++p) {
    set->AddPeriod(2009, p, platform::DateToDbText(platform::Date::FromYmd(2009, p, 1)),
                   platform::DateToDbText(platform::Date::FromYmd(2009, p + 1, 0)));
  }
  set->AddPeriod(2009, 11, "2009-11-01 00:00:00", "2009-12-31 00:00:00");
  set->AddCalendarYear(2010, 13);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  // The load rewrites 2009 into 13 periods; 2010 is shown without saving them.
  AnswerNo();
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_TRUE(ClickOK());
  EXPECT_TRUE(form->IsLoaded());
  ASSERT_EQ(ui.Notations().size(), 1u);
  EXPECT_EQ(ui.Notations()[0].text, "启用会计年度2009有11个会计期间，只能是12或13个。");
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
}

// A 12-period start year reached by a step brings a start period of 13 down
// to 12 however the grid came to show 12 periods: by the step's own load, or
// by a node click before it (which ran opt12's handler while 2010 was not yet
// the start year). The period steps on from 12, and the save stores it.
TEST_P(SavingTest, AStepOntoATwelvePeriodStartYearBringsTheStartPeriodWithinIt) {
  const bool clickFirst[] = {false, true};
  for (const bool click : clickFirst) {
    SCOPED_TRACE(click ? "node click, then the step" : "the step alone");
    Start(GetParam());
    set->AddCalendarYear(2009, 13);
    set->AddCalendarYear(2010, 12);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "13");
    ASSERT_TRUE(Open());
    if (click) {
      ASSERT_TRUE(ClickNode("2010a"));
      EXPECT_EQ(form->txtCurPeriod.Text(), "13") << "another year leaves the start period alone";
    }
    SpinYear(1);
    ASSERT_EQ(form->txtCurYear.Text(), "2010");
    EXPECT_EQ(form->udCurPeriod.Max(), 12);
    EXPECT_EQ(form->txtCurPeriod.Text(), "12");
    SpinPeriod(-1);
    EXPECT_EQ(form->txtCurPeriod.Text(), "11");

    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->m_bSaveSet);
    EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2010");
    EXPECT_EQ(set->StoredProfile("GL", "StartPeriod"), "11");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SavingTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
