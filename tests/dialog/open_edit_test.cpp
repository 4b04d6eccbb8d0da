// An edit the person leaves open (typed, not yet ended) when they click a
// control that acts on the grid: it is ended as Enter ends it, in the year and
// cell it was typed into, before the control acts, so that what was typed is
// asked about and saved for that year, or the person is told why not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/ui_backend.h"

namespace ostrel::testing {
namespace {

std::vector<std::string> CalendarMonths(int year) {
  std::vector<std::string> months;
  for (int month = 1; month <= 12; ++month) {
    months.push_back(std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + "-01");
  }
  return months;
}

class OpenEditTest : public DialogEngineTest {
 protected:
  // 2009 and 2010 from 10 January (or both as 13 calendar periods), the
  // ledger starting in 2009, the dialog open on 2009.
  void OpenOnTwoYears(bool thirteen) {
    Start(GetParam());
    if (thirteen) {
      set->AddCalendarYears({2009, 2010}, 13);
    } else {
      set->AddYearFromDay(2009, 10);
      set->AddYearFromDay(2010, 10);
    }
    set->SetProfile("GL", "StartYear", "2009");
    ASSERT_TRUE(Open());
    ASSERT_EQ(SelectedKey(), "2009a");
  }
};

// Period 3 of 2009 typed as 2009-03-25 and left open, then the control. The
// layout controls rewrite the whole grid: the edit ended first leaves exactly
// what the control writes without it, where an edit ended afterwards would
// put 2009-03-25 into the new layout (and OK would store it there).
TEST_P(OpenEditTest, AnOpenEditIsEndedInItsOwnYearBeforeAControlActs) {
  struct Case {
    const char* name;
    bool thirteen;
    std::function<void()> act;
    int answersYes;      // Yes to the question and OK to the success notice
    bool layoutControl;  // the grid afterwards is what the control writes without the edit
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a node click saves the edit for 2009, then shows 2010", false, [&] { ClickNode("2010a"); }, 1, false,
       [&] {
         EXPECT_EQ(StoredStarts(2009)[2], "2009-03-25");
         EXPECT_EQ(SelectedKey(), "2010a");
         EXPECT_EQ(GridDates()[2], "2010-03-10");
         EXPECT_EQ(StoredStarts(2010)[2], "2010-03-10");
       }},
      {"a start-year step saves the edit for 2009, then lays 2008 out from it", false, [&] { SpinYear(-1); }, 1, false,
       [&] {
         EXPECT_EQ(StoredStarts(2009)[2], "2009-03-25");
         EXPECT_EQ(StoredStarts(2008)[2], "2008-03-25");
         EXPECT_EQ(form->txtCurYear.Text(), "2008");
         EXPECT_EQ(SelectedKey(), "2008a");
       }},
      {"a start-period step ends the edit into the grid and asks nothing", false, [&] { SpinPeriod(1); }, 0, false,
       [&] {
         EXPECT_EQ(GridDates()[2], "2009-03-25");
         EXPECT_EQ(form->txtCurPeriod.Text(), "2");
         EXPECT_TRUE(form->HasUnsavedDates());
         EXPECT_EQ(StoredStarts(2009)[2], "2009-03-10");
       }},
      {"chkMonth", false, [&] { ClickCheck(); }, 0, true, [&] { EXPECT_EQ(GridDates(), CalendarMonths(2009)); }},
      {"opt13", false, [&] { ClickOpt13(); }, 0, true, [&] { EXPECT_EQ(form->qr.RowCount(), 14); }},
      {"opt12", true, [&] { ClickOpt12(); }, 0, true, [&] { EXPECT_EQ(form->qr.RowCount(), 13); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> untyped;
    if (c.layoutControl) {
      OpenOnTwoYears(c.thirteen);
      c.act();
      untyped = GridDates();
    }
    OpenOnTwoYears(c.thirteen);
    ASSERT_TRUE(TypeIntoCell(4, "2009-03-25"));
    ui.ClearEvents();
    for (int i = 0; i < c.answersYes; ++i) {
      AnswerYes();
      AnswerOk();
    }
    c.act();
    EXPECT_FALSE(form->qr.IsEditing());
    if (c.answersYes > 0) {
      EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"是否保存修改？", "会计期间修改成功！"}));
    } else {
      EXPECT_TRUE(MessageTexts().empty());
    }
    c.check();
    if (c.layoutControl) {
      EXPECT_EQ(GridDates(), untyped);
      // What OK stores is what the grid shows.
      const std::vector<std::string> shown = GridDates();
      AnswerOk();
      ASSERT_TRUE(ClickOK());
      EXPECT_EQ(StoredStarts(2009), shown);
    }
  }
}

// A date typed into period 2 of 2012 and left open, then a click on 2009:
// the date is 2012's, before its first period, so the save after Yes is
// refused and the click cancelled; neither 2009 (calendar months) nor 2012
// ever stores it, also not when OK is pressed afterwards.
TEST_P(DialogEngineTest, ADateTypedIntoOneYearNeverLandsInTheYearClickedNext) {
  set->AddCalendarYear(2009);
  set->AddYearFromDay(2012, 10);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2012a"));
  ASSERT_TRUE(TypeIntoCell(3, "2010-02-01"));
  const std::vector<std::string> calendar = StoredStarts(2009);
  const std::vector<std::string> stored2012 = StoredStarts(2012);
  ui.ClearEvents();

  AnswerYes();
  ClickNode("2009a");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"是否保存修改？"});
  ASSERT_EQ(ui.Notations().size(), 1u);
  EXPECT_EQ(ui.Notations()[0].text, "第2期日期不能早于第1期日期!");
  EXPECT_EQ(SelectedKey(), "2012a");
  EXPECT_EQ(form->tvwPeriod.Tag(), "2012a");
  EXPECT_EQ(GridDates()[1], "2010-02-01");

  ASSERT_TRUE(ClickOK());
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_EQ(ui.Notations().size(), 2u);  // the same refusal
  EXPECT_EQ(StoredStarts(2009), calendar);
  EXPECT_EQ(StoredStarts(2012), stored2012);
  EXPECT_FALSE(form->m_bSaveSet);
}

// Typing that the edit refuses (no date) is put back where the person typed
// it; the click that follows would hide that, so it is told first.
TEST_P(OpenEditTest, RefusedTypingIsToldBeforeTheClickGoesOn) {
  OpenOnTwoYears(false);
  ASSERT_TRUE(TypeIntoCell(4, "abc"));
  ui.ClearEvents();
  AnswerOk();
  ClickNode("2010a");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"第3期开始时间“abc”不是可用的日期，未采用，仍为2009-03-10。"});
  EXPECT_EQ(SelectedKey(), "2010a");  // nothing was pending: no question
  EXPECT_EQ(StoredStarts(2009)[2], "2009-03-10");
}

// Should code lock the edited cell or disable the grid while an edit is open
// (no control of the dialog does), the edit is not taken into it, and the
// person is told what was not taken.
TEST_P(OpenEditTest, AnEditTheGridCanNoLongerTakeIsToldNotTaken) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"the cell locked", [&] { form->qr.Cell(4, 2).SetCellLocked(true); }},
      {"the grid disabled", [&] { form->qr.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnTwoYears(false);
    ASSERT_TRUE(TypeIntoCell(4, "2009-03-25"));
    c.change();
    ui.ClearEvents();
    AnswerOk();
    ClickNode("2009a");  // the year shown: the click ends the edit and does nothing else
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"第3期开始时间的输入“2009-03-25”未采用：输入结束前该期已锁定、"
                                                       "表格已停用或已显示其他日期。请重新输入。"});
    EXPECT_FALSE(form->qr.IsEditing());
    EXPECT_EQ(GridDates()[2], "2009-03-10");
    EXPECT_FALSE(form->HasUnsavedDates());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, OpenEditTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
