// Paths a person can take that used to store an inconsistent calendar, crash
// or show one year under another's name: overlapping years, a module check
// without an answer, tree keys and years beyond what a date holds, a cascade
// past the last date, a Null period number. Each runs on every engine through
// the controls.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "saving_fakes.h"

namespace ostrel::testing {
namespace {

// Years 2008 to 2010 in calendar months, the ledger open from `startYear`;
// 2009 shown with its cells editable.
void ShowEditable2009(DialogFixture& t, const char* startYear) {
  for (int year = 2008; year <= 2010; ++year) t.set->AddCalendarYear(year);
  t.set->SetProfile("GL", "StartYear", startYear);
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.ClickNode("2009a"));
  ASSERT_TRUE(t.ClickCheck());  // clears chkMonth: the start dates may be edited
}

TEST_P(DialogEngineTest, AYearThatWouldOverlapAnotherIsRefusedNamingBoth) {
  struct Case {
    const char* firstStart;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"2009-01-15", "2009年最后一期结束时间(2010-01-14)必须早于2010年第一期开始时间(2010-01-01)！"},
      {"2008-12-15", "2009年第一期开始时间(2008-12-15)必须晚于2008年最后一期结束时间(2008-12-31)！"},
      // Before the previous year's last start: the message of that case.
      {"2008-11-15", "2009年第一期开始时间(2008-11-15)不能早于前一年最后一期(2008-12-01)！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstStart);
    Start(GetParam());
    ui.ClearEvents();
    ShowEditable2009(*this, "2008");
    const std::vector<std::string> stored = StoredStarts(2009);
    ASSERT_TRUE(EditCell(2, c.firstStart));
    ASSERT_TRUE(ClickOK());

    const auto notations = ui.Notations();
    ASSERT_EQ(notations.size(), 1u);
    EXPECT_EQ(notations[0].text, c.message);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    EXPECT_EQ(StoredStarts(2009), stored);
    ExpectInvariantsHold();
  }
}

// Periods that meet the neighbours' exactly are no overlap.
TEST_P(DialogEngineTest, AYearThatMeetsItsNeighboursIsSaved) {
  ShowEditable2009(*this, "2009");
  ASSERT_TRUE(EditCell(13, "2009-12-20"));
  AnswerOk();  // the success notice
  ASSERT_TRUE(ClickOK());
  EXPECT_TRUE(ui.Notations().empty());
  EXPECT_EQ(StoredStarts(2009).back(), "2009-12-20");
  ExpectInvariantsHold();
}

TEST_P(DialogEngineTest, AModuleCheckWithoutResultIsAFailedCheck) {
  struct Case {
    const char* name;
    bool gl;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"ledger data check", true, "模块检查没有返回结果（OrumGLDataCheck.clsDataCheck）"},
      {"fixed-asset check", false, "模块检查没有返回结果（OrumFACard.CardInfo）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GetParam());
    RecordingHost host;
    (c.gl ? host.journal->glCheck : host.journal->faCheck).noResult = true;
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "Closed", "1");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickCheck());
    const std::vector<std::string> stored = StoredStarts(2009);
    ASSERT_TRUE(EditCell(4, "2009-03-15"));
    ASSERT_TRUE(ClickOK());

    ASSERT_EQ(host.journal->notations.size(), 1u);
    EXPECT_EQ(host.journal->notations[0].text, c.message);
    EXPECT_FALSE(form->m_bSaveSet);
    EXPECT_EQ(StoredStarts(2009), stored);
  }
}

// The node key's whole number is the year: 999 loads, 20091 is no year a
// date can hold and is refused with a message instead of showing 2009.
TEST_P(DialogEngineTest, TheTreeKeysWholeNumberIsTheYear) {
  set->AddCalendarYear(999);
  set->AddCalendarYear(2009);
  set->AddPeriod(20091, 1, "2091-01-01 00:00:00", "2091-12-31 00:00:00");
  set->SetProfile("GL", "StartYear", "999");
  ASSERT_TRUE(Open());
  ASSERT_EQ(TreeYears(), (std::vector<std::string>{"999", "2009", "20091"}));
  EXPECT_EQ(form->tvwPeriod.Tag(), "999a");
  ASSERT_EQ(GridDates().size(), 12u);
  EXPECT_EQ(GridDates().front(), "0999-01-01");

  ASSERT_TRUE(ClickNode("2009a"));
  AnswerOk();
  ASSERT_TRUE(ClickNode("20091a"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"会计年度20091不在100至9999之间，无法显示其会计期间！"});
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes().back().icon, platform::MsgIcon::Warning);
  EXPECT_EQ(GridDates().front(), "2009-01-01");
}

TEST_P(DialogEngineTest, AnEditWhoseCascadePassesTheLastDateIsRefused) {
  set->AddCalendarYear(9999);
  set->SetProfile("GL", "StartYear", "9999");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickCheck());
  const std::vector<std::string> before = GridDates();

  // Period 12 would start on 10000-01-01.
  ASSERT_TRUE(EditCell(2, "9999-02-01"));
  EXPECT_EQ(GridDates(), before);
  EXPECT_EQ(form->qr.Cell(2, 2).CellText(), "9999-01-01");

  // Within the calendar the edit is carried out.
  ASSERT_TRUE(EditCell(12, "9999-11-20"));
  EXPECT_EQ(GridDates()[10], "9999-11-20");
  EXPECT_EQ(GridDates()[11], "9999-12-20");
}

// The last year a date can hold loads and saves under one range: an edit of
// 9999 is stored, not refused as an invalid fiscal year.
TEST_P(DialogEngineTest, TheLastYearADateCanHoldSavesAsItLoads) {
  set->AddCalendarYear(9999);
  set->SetProfile("GL", "StartYear", "9999");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickCheck());
  ASSERT_TRUE(EditCell(12, "9999-11-20"));

  AnswerOk();
  ASSERT_TRUE(ClickOK());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"会计期间修改成功！"});
  EXPECT_TRUE(form->m_bSaveSet);
  EXPECT_EQ(StoredStarts(9999)[10], "9999-11-20");
  EXPECT_EQ(StoredStarts(9999)[11], "9999-12-20");
}

TEST_P(DialogEngineTest, ANullPeriodNumberFailsTheLoadLikeAnyNullField) {
  set->DropTable("t_PeriodDate");
  const char* dateType = GetParam() == contracts::Engine::PostgreSQL ? "timestamp" : "DATETIME";
  set->Open()->Execute(std::string("CREATE TABLE t_PeriodDate (FYear integer, FPeriod integer, FStartDate ") +
                       dateType + ", FEndDate " + dateType + ")");
  set->AddCalendarYear(2009);
  set->AddCalendarYear(2010);
  set->Open()->Execute("UPDATE t_PeriodDate SET FPeriod = NULL WHERE FYear = 2010 AND FPeriod = 12");
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());

  AnswerOk();
  ASSERT_TRUE(ClickNode("2010a"));
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].icon, platform::MsgIcon::Warning);
  for (int32_t r = 2; r <= form->qr.RowCount(); ++r) {
    EXPECT_NE(form->qr.Cell(r, 1).CellText(), "") << "row " << r << " shows no period number";
  }
}

}  // namespace
}  // namespace ostrel::testing
