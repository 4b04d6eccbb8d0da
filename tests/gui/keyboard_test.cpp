// The dialog worked from the keyboard alone: Tab walks the controls in the
// form's order and leaves the grid, focus shows on every control, the arrow
// keys step the up-downs and select in the 12/13 pair, Yes and No answer by
// their access keys, and the locked boxes take no typing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "fiscal_view_fixture.h"
#include "localisation/mdl_language.h"
#include "platform/ui_backend.h"

namespace ostrel::gui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::vector<std::string> kFocusOrder = {"txtCurYear", "udCurYear", "txtCurPeriod", "udCurPeriod",
                                              "chkMonth",   "opt12",     "opt13",        "tvwPeriod",
                                              "qr",         "cmdOK",     "cmdCancel"};

// A year of 13 periods as the start year: every control of the focus order
// is enabled (no calendar-month lock on the grid or the option buttons).
class KeyboardTest : public FiscalViewTest {
 protected:
  void OpenThirteenPeriods() {
    set->AddCalendarYear(2012, 13);
    set->SetProfile("GL", "StartYear", "2012");
    Open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  }

  static std::string FocusName() {
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName().toStdString() : std::string("(none)");
  }

  // Presses the key where the focus is, `count` times, naming each stop.
  static std::vector<std::string> Walk(Qt::Key key, Qt::KeyboardModifiers modifiers, std::size_t count) {
    std::vector<std::string> stops;
    for (std::size_t i = 0; i < count; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      stops.push_back(FocusName());
    }
    return stops;
  }

  void FocusOn(const char* name) {
    Widget<QWidget>(name)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusName(), name);
  }
};

TEST_F(KeyboardTest, TabWalksTheFormsOrderReachingOkAndCloseAndWraps) {
  OpenThirteenPeriods();
  FocusOn("txtCurYear");
  std::vector<std::string> forward(kFocusOrder.begin() + 1, kFocusOrder.end());
  forward.push_back("txtCurYear");
  EXPECT_THAT(Walk(Qt::Key_Tab, Qt::NoModifier, forward.size()), ElementsAreArray(forward));

  std::vector<std::string> backward(kFocusOrder.rbegin(), kFocusOrder.rend());
  EXPECT_THAT(Walk(Qt::Key_Backtab, Qt::ShiftModifier, backward.size()), ElementsAreArray(backward));

  // Ctrl+Tab leaves the grid too, either way.
  FocusOn("qr");
  EXPECT_THAT(Walk(Qt::Key_Tab, Qt::ControlModifier, 1), ElementsAre("cmdOK"));
  FocusOn("qr");
  EXPECT_THAT(Walk(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1), ElementsAre("tvwPeriod"));
}

TEST_F(KeyboardTest, TabInTheCellEditorFinishesTheEditAndGoesOnToOk) {
  OpenThirteenPeriods();
  QTableWidget* grid = Grid();
  FocusOn("qr");
  grid->setCurrentCell(2, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "2012-03-15");
  QTest::keyClick(editor, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(FocusName(), "cmdOK");
  EXPECT_EQ(ShownDates()[2], "2012-03-15");
  EXPECT_EQ(ShownDates()[3], "2012-04-15") << "the edit ended as with Enter: the later periods followed";
  EXPECT_FALSE(form->qr.IsEditing());
}

TEST_F(KeyboardTest, EveryControlShowsThatItHasTheFocus) {
  OpenThirteenPeriods();
  FocusOn("cmdCancel");
  for (const std::string& name : kFocusOrder) {
    SCOPED_TRACE(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // a keyboard focus change, as a person makes
    QApplication::processEvents();
    ASSERT_EQ(FocusName(), name);
    QWidget* widget = Widget<QWidget>(name.c_str());
    const QImage focused = widget->grab().toImage();
    QTest::keyClick(widget, Qt::Key_Tab);
    QApplication::processEvents();
    const QImage unfocused = widget->grab().toImage();
    EXPECT_NE(focused, unfocused) << "the focus cannot be seen";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  }
}

TEST_F(KeyboardTest, TheArrowKeysStepTheUpDownsFromTheirBoxesAndThemselves) {
  OpenThirteenPeriods();
  auto* period = Widget<QLineEdit>("txtCurPeriod");
  FocusOn("txtCurPeriod");
  QTest::keyClick(period, Qt::Key_Up);
  EXPECT_EQ(period->text(), "2");
  FocusOn("udCurPeriod");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(period->text(), "3");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  FocusOn("txtCurPeriod");
  QTest::keyClick(period, Qt::Key_Down);
  QTest::keyClick(period, Qt::Key_Down);
  EXPECT_EQ(period->text(), "1") << "the range's lower end holds";
  EXPECT_EQ(form->txtCurPeriod.Text(), "1");

  auto* year = Widget<QLineEdit>("txtCurYear");
  FocusOn("txtCurYear");
  QTest::keyClick(year, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(year->text(), "2011");
  EXPECT_EQ(form->txtCurYear.Text(), "2011");
}

// The arrow keys in the 12/13 pair select as they move the focus, both ways
// and around, and the dialog lays the year out as a click would.
TEST_F(KeyboardTest, TheArrowKeysSelectInThePeriodCountPair) {
  OpenThirteenPeriods();
  if (HasFatalFailure()) return;
  FocusOn("opt13");
  ASSERT_TRUE(form->opt13.Value());
  const struct {
    Qt::Key key;
    const char* selected;
    std::size_t periods;
  } steps[] = {{Qt::Key_Up, "opt12", 12},
               {Qt::Key_Down, "opt13", 13},
               {Qt::Key_Right, "opt12", 12},
               {Qt::Key_Left, "opt13", 13}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.selected);
    QTest::keyClick(QApplication::focusWidget(), step.key);
    EXPECT_EQ(FocusName(), step.selected);
    EXPECT_TRUE(Widget<QRadioButton>(step.selected)->isChecked());
    EXPECT_EQ(form->opt12.Value(), std::string(step.selected) == "opt12");
    EXPECT_EQ(form->opt13.Value(), std::string(step.selected) == "opt13");
    EXPECT_EQ(ShownDates().size(), step.periods);
  }
}

TEST_F(KeyboardTest, TheStartYearAndPeriodBoxesTakeNoTyping) {
  OpenThirteenPeriods();
  for (const char* name : {"txtCurYear", "txtCurPeriod"}) {
    SCOPED_TRACE(name);
    auto* box = Widget<QLineEdit>(name);
    const QString before = box->text();
    FocusOn(name);
    // Not even for a moment does the box show another text than its own.
    QSignalSpy shown(box, &QLineEdit::textChanged);
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QApplication::clipboard()->setText("1999");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1999") << "Ctrl+X cut from a locked box";
    QInputMethodEvent commit;
    commit.setCommitString("2");
    QApplication::sendEvent(box, &commit);
    EXPECT_EQ(box->text(), before);
    EXPECT_EQ(shown.count(), 0) << "the box showed an edit before putting its text back";
  }
  EXPECT_EQ(form->txtCurYear.Text(), "2012");
  EXPECT_EQ(form->txtCurPeriod.Text(), "1");
}

// Every question of the dialog (on Close, on another year, on a new start
// year) shows Y and N on its buttons in each language, and Alt with the
// letter answers it.
class AccessKeys : public FiscalViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AccessKeys, YesAndNoAnswerEveryQuestionByTheirAccessKeys) {
  UseLanguage(GetParam());
  const ButtonTexts texts = ButtonTextsFor(GetParam());
  // The three places that ask whether to save, each with the grid edited.
  struct Question {
    const char* name;
    std::function<void()> ask;
    const char* firstStartAfter;  // period 1 of the year shown afterwards; nullptr once closed
  };
  const Question questions[] = {
      {"Close (Esc)", [this] { QTest::keyClick(Tree(), Qt::Key_Escape); }, nullptr},
      {"another year in the tree", [this] { ClickTreeItem("2013a"); }, "2013-01-01"},
      {"the start year stepped down", [this] { QTest::keyClick(Widget<QLineEdit>("txtCurYear"), Qt::Key_Down); },
       "2011-01-01"},
  };
  struct Answer {
    int key;
    const char* pressed;
    bool saved;
  };
  const Answer answers[] = {{Qt::Key_N, texts.no, false}, {Qt::Key_Y, texts.yes, true}};
  for (const Question& asked : questions) {
    for (const Answer& answer : answers) {
      SCOPED_TRACE(std::string(asked.name) + ", " + answer.pressed);
      set = ostrel::testing::TestAccountSet::Create(contracts::Engine::SQLite);
      for (int year : {2009, 2010, 2011}) set->AddCalendarYear(year);
      set->AddCalendarYear(2012, 13);
      set->AddCalendarYear(2013);
      set->SetProfile("GL", "StartYear", "2012");
      Open();
      // Esc reaches Close through the window's shortcut, which a window that
      // is not active yet (X11 activates late under load) does not take.
      view->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
      TypeIntoStartDate(5, "2012-05-20");
      boxes.PressAccessKey(answer.key);
      if (answer.saved) boxes.Press(texts.ok);  // the success notice
      const std::size_t seenBefore = boxes.Seen().size();
      asked.ask();
      QApplication::processEvents();
      ASSERT_GT(boxes.Seen().size(), seenBefore) << "no question was asked";
      const SeenBox& question = boxes.Seen()[seenBefore];
      EXPECT_EQ(question.text, localisation::GetResString("是否保存修改？"));
      EXPECT_THAT(question.buttons, ::testing::UnorderedElementsAre(texts.yes, texts.no));
      EXPECT_EQ(question.pressed, answer.pressed);
      EXPECT_EQ(form->IsLoaded(), asked.firstStartAfter != nullptr);
      if (asked.firstStartAfter != nullptr) {
        EXPECT_EQ(ShownDates().at(0), asked.firstStartAfter) << "the other year is loaded after the answer";
      }
      EXPECT_EQ(form->m_bSaveSet, answer.saved);
      EXPECT_EQ(StoredStarts(2012)[4], answer.saved ? "2012-05-20" : "2012-05-01");
      view.reset();
      form.reset();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessKeys, ::testing::Values("chs", "en", "cht"));

TEST(ButtonTexts, YesAndNoCarryTheirAccessKeysInEveryLanguage) {
  struct Row {
    const char* language;
    const char* yes;
    const char* no;
  };
  for (const Row& row : {Row{"chs", "是(&Y)", "否(&N)"}, Row{"en", "&Yes", "&No"}, Row{"cht", "是(&Y)", "否(&N)"}}) {
    SCOPED_TRACE(row.language);
    EXPECT_STREQ(ButtonTextsFor(row.language).yes, row.yes);
    EXPECT_STREQ(ButtonTextsFor(row.language).no, row.no);
  }
}

}  // namespace
}  // namespace ostrel::gui::testing
