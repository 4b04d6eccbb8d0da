// Validation and commit of a year's periods as a save runs them: the refusals
// of badly ordered or over-long years, the period updater, the module checks
// of a closed ledger, and the replacement of t_PeriodDate in one transaction.
// The rules of the dates themselves are tested against the engine
// (tests/periods/validation_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/error.h"
#include "platform/text.h"
#include "saving_fakes.h"

namespace ostrel::testing {
namespace {

using platform::Variant;

// The calendar years 2008 and 2009, the ledger starting in 2009; the dialog
// shows 2009 with its dates editable.
class CommitTest : public DialogEngineTest {
 protected:
  void SetUp() override { StartOnTwoCalendarYears("2009"); }

  void OpenEditable(const std::string& key = "2009a") {
    ASSERT_TRUE(Open());
    if (SelectedKey() != key) {
      ASSERT_TRUE(ClickNode(key));
    }
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
  }

  // Types the start dates in period order, as a person may, to reach the
  // refusals of the validation: each edit's cascade gives way to the next.
  void SetStarts(const std::vector<std::string>& starts) {
    ASSERT_EQ(form->qr.RowCount(), static_cast<int32_t>(starts.size()) + 1);
    for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_TRUE(EditCell(static_cast<int>(i) + 2, starts[i]));
    ASSERT_EQ(GridDates(), starts);
  }

  // The save OK runs, with the success notice answered when `succeeds`:
  // answers the refusal the person is shown, "" when the save went through.
  std::string Save(const RecordingHost& host, bool succeeds = false) {
    if (succeeds) AnswerOk();
    const std::size_t shown = host.journal->notations.size();
    if (form->SavePro()) return "";
    if (host.journal->notations.size() == shown) return "<nothing shown>";
    return host.journal->notations.back().text;
  }

  const std::vector<std::string> kStored2009 = {"2009-01-01", "2009-02-01", "2009-03-01", "2009-04-01",
                                                "2009-05-01", "2009-06-01", "2009-07-01", "2009-08-01",
                                                "2009-09-01", "2009-10-01", "2009-11-01", "2009-12-01"};
};

class CommitSqliteTest : public CommitTest {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    set->AddCalendarYear(2008);
    set->AddCalendarYear(2009);
    set->AddCalendarYear(2010);
    set->SetProfile("GL", "StartYear", "2009");
  }
};

std::vector<std::string> Monthly(int year, int firstMonth, int day, int count) {
  std::vector<std::string> starts;
  for (int i = 0; i < count; ++i) {
    starts.push_back(platform::DateToText(platform::Date::FromYmd(year, firstMonth + i, day)));
  }
  return starts;
}

// Rows whose message is empty pass the validation, which the updater's call
// proves; the others are refused before the updater is asked, and the row of
// the period a refusal names is selected. The dates are written into 2010,
// which is not the start year, so that the ledger's own rules on the start
// year's periods do not come first.
TEST_F(CommitSqliteTest, ValidationRefusesDatesOutOfOrderAndYearsTooLong) {
  struct Case {
    const char* name;
    std::vector<std::string> starts;
    std::string message;
    int32_t namedRow = 0;  // grid row of the period the refusal names, selected after it
  };
  auto with = [](std::vector<std::string> starts, std::size_t index, const char* date) {
    starts[index] = date;
    return starts;
  };
  const auto calendar = Monthly(2009, 1, 1, 12);
  const auto leap = Monthly(2008, 2, 29, 12);  // 2008-02-29, 2008-03-29, ..., 2009-01-29
  const std::vector<Case> cases = {
      {"calendar year", calendar, ""},
      {"falling date", with(calendar, 6, "2009-05-15"), "第7期日期不能早于第6期日期!", 8},
      {"equal neighbours", with(calendar, 1, "2009-01-01"), "第2期日期不能早于第1期日期!", 3},
      {"last start on the anniversary", with(calendar, 11, "2010-01-01"), "期间日期总和不能超过一年!"},
      {"last start the day before", with(calendar, 11, "2009-12-31"), ""},
      {"29 February: last start on 28 February", with(leap, 11, "2009-02-28"), ""},
      {"29 February: last start on 1 March", with(leap, 11, "2009-03-01"), "期间日期总和不能超过一年!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.journal->updaterReal = false;
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    OpenEditable("2010a");
    ASSERT_NO_FATAL_FAILURE(SetStarts(c.starts));
    const int32_t selectedBefore = form->qr.SelectedRow();

    const std::string answer = Save(host);

    if (c.message.empty()) {
      EXPECT_EQ(host.journal->updaterCalls.size(), 1u) << answer;
    } else {
      EXPECT_EQ(answer, c.message);
      EXPECT_TRUE(host.journal->updaterCalls.empty());
    }
    EXPECT_EQ(form->qr.SelectedRow(), c.namedRow != 0 ? c.namedRow : selectedBefore);
    EXPECT_EQ(StoredStarts(2009), kStored2009);
  }
}

// A start that is no date never reaches the validation: its edit is refused,
// and the save finds no change of the periods to commit.
TEST_F(CommitSqliteTest, AStartThatIsNoDateNeverReachesTheValidation) {
  RecordingHost host;
  OpenEditable();
  ASSERT_TRUE(EditCell(5, "2009-04-31"));
  EXPECT_EQ(GridDates(), kStored2009);
  EXPECT_EQ(Save(host), "");
  EXPECT_TRUE(host.journal->updaterCalls.empty());
}

// Calendar months of an open ledger are the template's and go to the
// updater as they are (whether they are validated is periods::StartsAreValidated).
TEST_F(CommitSqliteTest, CalendarMonthsOfAnOpenLedgerGoToTheUpdater) {
  set->AddYearFromDay(2011, 5);
  RecordingHost host;
  host.journal->updaterReal = false;
  OpenEditable("2011a");
  form->chkMonth.SetValue(1);
  ASSERT_TRUE(form->HasUnsavedDates());
  Save(host);
  ASSERT_EQ(host.journal->updaterCalls.size(), 1u);
  EXPECT_EQ(host.journal->updaterCalls[0].year, 2011.0);
  EXPECT_EQ(host.journal->updaterCalls[0].connectString, set->ConnectString());
  EXPECT_EQ(host.journal->updaterCalls[0].periodDates.substr(0, 16), "2011010120110201");
}

TEST_P(CommitTest, UpdaterRefusalAndFailuresLeaveThePeriodsAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(HostJournal&)> arrange;
    std::string message;  // "" : checked below by the case itself
    int32_t namedRow;     // grid row of the period the refusal names; 0 for none
  };
  const std::vector<Case> cases = {
      {"first start before the previous year's last", [](HostJournal&) {},
       "2009年第一期开始时间(2008-11-15)不能早于前一年最后一期(2008-12-01)！", 2},
      {"updater fails",
       [](HostJournal& j) { j.updaterError = platform::Error(platform::kErrDatabase, "updater broke", "Calvex"); },
       "updater broke", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    c.arrange(*host.journal);
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    OpenEditable();
    ASSERT_TRUE(EditCell(2, "2008-11-15"));
    const int32_t selectedBefore = form->qr.SelectedRow();

    EXPECT_EQ(Save(host), c.message);
    EXPECT_EQ(form->qr.SelectedRow(), c.namedRow != 0 ? c.namedRow : selectedBefore);
    EXPECT_TRUE(form->HasUnsavedDates());  // the edits are not taken as saved
    EXPECT_EQ(StoredStarts(2009), kStored2009);
    EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009}));
    EXPECT_FALSE(set->WorkTableExists());
  }
}

TEST_F(CommitSqliteTest, UpdaterThatCannotBeCreatedIsReported) {
  RecordingHost host;
  OpenEditable();
  ASSERT_TRUE(EditCell(4, "2009-03-15"));
  platform::ScopedRegistryOverride registry;
  registry.Unregister(contracts::kProgIdPeriodUpdater);
  const std::string answer = Save(host);
  EXPECT_NE(answer.find(contracts::kProgIdPeriodUpdater), std::string::npos) << answer;
  EXPECT_EQ(StoredStarts(2009), kStored2009);
}

// A batch that fails part-way leaves t_PeriodDate as it was, never emptied.
TEST_P(CommitTest, FailingBatchLeavesThePeriodTableIntact) {
  RecordingHost host;
  host.journal->updaterReal = false;
  // A work table the copy cannot read: the batch's delete has run when the
  // insert fails.
  set->Open()->Execute("CREATE TABLE PeriodDate (FYear INTEGER)");
  OpenEditable();
  ASSERT_TRUE(EditCell(4, "2009-03-15"));

  const std::string answer = Save(host);

  EXPECT_FALSE(answer.empty());
  EXPECT_EQ(StoredStarts(2009), kStored2009);
  EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009}));
  EXPECT_TRUE(form->HasUnsavedDates());
}

TEST_P(CommitTest, SuccessfulCommitReplacesThePeriodsAndTheSnapshot) {
  RecordingHost host;
  OpenEditable();
  ASSERT_TRUE(EditCell(4, "2009-03-15"));
  const std::vector<std::string> shown = GridDates();
  ASSERT_TRUE(form->HasUnsavedDates());

  EXPECT_EQ(Save(host, true), "");

  EXPECT_FALSE(form->HasUnsavedDates());  // the dates written are the snapshot now
  EXPECT_EQ(GridDates(), shown);
  EXPECT_EQ(StoredStarts(2009), shown);
  EXPECT_EQ(StoredStarts(2009)[3], "2009-04-15");
  EXPECT_EQ(StoredYears(), std::vector<int>{2009});
  EXPECT_FALSE(set->WorkTableExists());
  // Once stored, the edit is no longer one the next commit reports.
  EXPECT_EQ(form->CurrentEditRecord().period, 0);
}

// A closed ledger writes no profile entries, so the batch is the first to
// read the start year: strictly, as a number.
TEST_F(CommitSqliteTest, StartYearThatIsNoNumberFailsTheBatch) {
  set->SetProfile("GL", "Closed", "1");
  RecordingHost host;
  OpenEditable("2010a");
  ASSERT_TRUE(EditCell(4, "2010-03-15"));
  form->txtCurYear.SetText("2009; DROP TABLE t_PeriodDate");
  SkipInvariantsAtEnd();  // a start year set behind the dialog's back

  const std::string answer = Save(host);

  EXPECT_NE(answer.find("DROP TABLE"), std::string::npos) << answer;
  EXPECT_EQ(host.journal->updaterCalls.size(), 1u);
  EXPECT_EQ(StoredStarts(2009), kStored2009);
  EXPECT_EQ(StoredStarts(2010)[2], "2010-03-01");
  EXPECT_TRUE(form->HasUnsavedDates());
  EXPECT_FALSE(set->WorkTableExists());
}

// The module checks of a closed ledger, asked in order and stopping at the
// first refusal; a refusal leaves periods, snapshot and database as they were.
class ModuleCheckTest : public CommitSqliteTest {
 protected:
  void SetUp() override {
    CommitSqliteTest::SetUp();
    set->SetProfile("GL", "Closed", "1");
  }
};

TEST_F(ModuleCheckTest, ChecksAreAskedInOrderAndTheFirstRefusalAnswers) {
  const std::string gl = contracts::kProgIdGlDataCheck;
  const std::string fa = contracts::kProgIdFaCardCheck;
  const std::string arp = contracts::kProgIdArpAmountCheck;
  struct Case {
    const char* name;
    std::function<void(HostJournal&)> arrange;
    std::vector<std::string> asked;
    bool allowed;
    std::string answer;  // the whole answer, or with endsWith its end only
    bool endsWith = false;
  };
  const platform::Error broken(platform::kErrDatabase, "模块出错", "check");
  const std::vector<Case> cases = {
      {"all allow", [](HostJournal&) {}, {gl, fa, arp}, true, ""},
      {"Null allows",
       [](HostJournal& j) {
         j.glCheck.flag = Variant::Null();
         j.faCheck.flag = Variant::Null();
         j.arpCheck.flag = Variant::Null();
       },
       {gl, fa, arp},
       true,
       ""},
      {"ledger refuses",
       [](HostJournal& j) {
         j.glCheck.flag = Variant(false);
         j.glCheck.message = Variant("凭证已过账");
       },
       {gl},
       false,
       "凭证已过账"},
      {"fixed assets refuse with 0",
       [](HostJournal& j) {
         j.faCheck.flag = Variant(int32_t{0});
         j.faCheck.message = Variant("卡片已生成");
       },
       {gl, fa},
       false,
       "卡片已生成"},
      {"receivables refuse",
       [](HostJournal& j) {
         j.arpCheck.flag = Variant(false);
         j.arpCheck.message = Variant("往来已核销");
       },
       {gl, fa, arp},
       false,
       "往来已核销"},
      {"refusal without a reason names the module",
       [](HostJournal& j) { j.faCheck.flag = Variant(false); },
       {gl, fa},
       false,
       "以下模块不允许修改会计期间：（OrumFACard.CardInfo）"},
      {"receivables refusal without a reason",
       [](HostJournal& j) { j.arpCheck.flag = Variant(false); },
       {gl, fa, arp},
       false,
       "以下模块不允许修改会计期间：（orumArpAmountCheck.clsCheck）"},
      {"check fails",
       [broken](HostJournal& j) { j.faCheck.error = broken; },
       {gl, fa},
       false,
       "模块出错（OrumFACard.CardInfo）"},
      {"flag that is no Boolean",
       [](HostJournal& j) { j.glCheck.flag = Variant("maybe"); },
       {gl},
       false,
       "（OrumGLDataCheck.clsDataCheck）",
       true},
      {"check cannot be created",
       [](HostJournal& j) { j.arpCheck.failCreate = true; },
       {gl, fa},
       false,
       "（orumArpAmountCheck.clsCheck）",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RecordingHost host;
    c.arrange(*host.journal);
    OpenEditable("2010a");
    ASSERT_TRUE(EditCell(5, "2010-04-10"));

    const std::string answer = Save(host, c.allowed);

    ASSERT_FALSE(host.journal->order.empty());
    EXPECT_EQ(host.journal->order.front(), "ModifyPeriodDate");
    std::vector<std::string> asked(host.journal->order.begin() + 1, host.journal->order.end());
    // A refusal is shown once the checks have answered.
    if (!c.allowed && !asked.empty() && asked.back() == "ShowDialog") asked.pop_back();
    EXPECT_EQ(asked, c.asked);
    for (const auto& call : host.journal->checkCalls) {
      EXPECT_EQ(call.context, form->m_sToParse);
      EXPECT_EQ(call.what, "PeriodDate");
    }
    if (c.allowed) {
      EXPECT_EQ(answer, "");
      EXPECT_EQ(StoredStarts(2010)[3], "2010-04-10");
      EXPECT_FALSE(form->HasUnsavedDates());
    } else {
      if (c.endsWith) {
        ASSERT_GT(answer.size(), c.answer.size()) << answer;
        EXPECT_EQ(answer.substr(answer.size() - c.answer.size()), c.answer);
      } else {
        EXPECT_EQ(answer, c.answer);
      }
      EXPECT_EQ(StoredStarts(2010)[3], "2010-04-01");
      EXPECT_TRUE(form->HasUnsavedDates());
      EXPECT_FALSE(set->WorkTableExists());
    }
    form.reset();
  }
}

TEST_F(ModuleCheckTest, ReceivablesCheckGetsTheEditRecord) {
  struct Case {
    const char* name;
    bool edit;
    int32_t period;
    const char* oldBegin;
    const char* oldEnd;
    const char* newBegin;
    const char* newEnd;
  };
  const std::vector<Case> cases = {
      {"recorded edit", true, 4, "2010-04-01", "2010-04-30", "2010-04-10", "2010-04-30"},
      // Dates changed by the calendar-month box only: no edit was recorded.
      {"no edit", false, -1, "1899-12-30", "1899-12-30", "1899-12-30", "1899-12-30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RecordingHost host;
    if (c.edit) {
      OpenEditable("2010a");
      ASSERT_TRUE(EditCell(5, "2010-04-10"));
    } else {
      // 2011 starts its periods on the 5th; ticking the box moves them to the 1st.
      for (int p = 1; p <= 12; ++p) {
        set->AddPeriod(2011, p, platform::DateToDbText(platform::Date::FromYmd(2011, p, 5)),
                       platform::DateToDbText(platform::Date::FromYmd(2011, p + 1, 4)));
      }
      ASSERT_TRUE(Open());
      ASSERT_TRUE(ClickNode("2011a"));
      ASSERT_EQ(form->chkMonth.Value(), 0);
      ASSERT_TRUE(ClickCheck());
      ASSERT_EQ(GridDates()[0], "2011-01-01");
    }
    EXPECT_EQ(Save(host, true), "");
    ASSERT_EQ(host.journal->arpCalls.size(), 1u);
    const ArpCall& call = host.journal->arpCalls[0];
    EXPECT_EQ(call.context, form->m_sToParse);
    EXPECT_EQ(call.message, "");
    EXPECT_EQ(call.year, c.edit ? 2010.0 : 2011.0);
    EXPECT_EQ(call.period, c.period);
    EXPECT_EQ(platform::DateToText(call.oldBegin), c.oldBegin);
    EXPECT_EQ(platform::DateToText(call.oldEnd), c.oldEnd);
    EXPECT_EQ(platform::DateToText(call.newBegin), c.newBegin);
    EXPECT_EQ(platform::DateToText(call.newEnd), c.newEnd);
    form.reset();
  }
}

// A refusal or failure after the updater has filled the work table leaves
// none behind, on every engine: the save's rollback takes it back with the
// periods, as nothing else drops it.
TEST_P(CommitTest, RefusalAfterTheUpdaterLeavesNoWorkTable) {
  struct Case {
    const char* name;
    std::function<void(HostJournal&)> arrange;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"a module check refuses",
       [](HostJournal& j) {
         j.glCheck.flag = Variant(false);
         j.glCheck.message = Variant("凭证已过账");
       },
       "凭证已过账"},
      {"a module check fails",
       [](HostJournal& j) { j.faCheck.error = platform::Error(platform::kErrDatabase, "模块出错", "check"); },
       "模块出错（OrumFACard.CardInfo）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    set->SetProfile("GL", "Closed", "1");
    set->AddCalendarYear(2010);
    RecordingHost host;
    c.arrange(*host.journal);
    OpenEditable("2010a");
    ASSERT_TRUE(EditCell(5, "2010-04-10"));

    EXPECT_EQ(Save(host), c.answer);

    ASSERT_FALSE(host.journal->order.empty());
    EXPECT_EQ(host.journal->order.front(), "ModifyPeriodDate");  // the work table was filled
    EXPECT_FALSE(set->WorkTableExists());
    EXPECT_EQ(StoredStarts(2010)[3], "2010-04-01");
    EXPECT_TRUE(form->HasUnsavedDates());
    form.reset();
  }
}

// The receivables check hears of the earliest edit of the year committed,
// made since that year was loaded or last committed: not of an edit of
// another year, saved or dropped before.
TEST_P(CommitTest, EditRecordDescribesTheYearCommitted) {
  for (const bool saveFirst : {true, false}) {
    SCOPED_TRACE(saveFirst ? "the first year's edit was saved" : "the first year's edit was dropped");
    SetUp();
    set->SetProfile("GL", "Closed", "1");
    set->AddCalendarYear(2010);
    set->AddCalendarYear(2011);
    RecordingHost host;
    OpenEditable("2010a");
    ASSERT_TRUE(EditCell(4, "2010-03-10"));
    Answer(saveFirst ? platform::MsgAnswer::Yes : platform::MsgAnswer::No);
    if (saveFirst) AnswerOk();  // the success notice
    ASSERT_TRUE(ClickNode("2011a"));
    ASSERT_EQ(host.journal->arpCalls.size(), saveFirst ? 1u : 0u);
    ASSERT_EQ(form->chkMonth.Value(), 1);
    ASSERT_TRUE(ClickCheck());
    ASSERT_TRUE(EditCell(6, "2011-05-10"));
    AnswerOk();  // the success notice
    ASSERT_TRUE(ClickOK());

    ASSERT_FALSE(host.journal->arpCalls.empty());
    const ArpCall& call = host.journal->arpCalls.back();
    EXPECT_EQ(call.year, 2011.0);
    EXPECT_EQ(call.period, 5);
    EXPECT_EQ(platform::DateToText(call.oldBegin), "2011-05-01");
    EXPECT_EQ(platform::DateToText(call.oldEnd), "2011-05-31");
    EXPECT_EQ(platform::DateToText(call.newBegin), "2011-05-10");
    EXPECT_EQ(platform::DateToText(call.newEnd), "2011-05-31");
    EXPECT_EQ(StoredStarts(2011)[4], "2011-05-10");
    EXPECT_EQ(StoredStarts(2010)[2], saveFirst ? "2010-03-10" : "2010-03-01");
    form.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, CommitTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
