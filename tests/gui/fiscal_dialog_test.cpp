// The real dialog in the Qt front end, worked as a person works it: mouse
// clicks and keys on the widgets, real message boxes answered by their button
// texts, results read from the widgets and from the account set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "contracts/host_component_interfaces.h"
#include "fiscal_view_fixture.h"
#include "gui/node_pictures.h"
#include "host/period_updater.h"
#include "platform/error.h"

namespace ostrel::gui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Gives one date for each month from fromMonth to December, all on the same day: MonthStarts(2009,
// 3, 15) runs from "2009-03-15" to "2009-12-15", ten dates. The day is not checked against the
// length of the month, so days up to 28 are right for every month.
std::vector<std::string> MonthStarts(int year, int fromMonth, int day) {
  std::vector<std::string> dates;
  for (int month = fromMonth; month <= 12; ++month) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    dates.emplace_back(text);
  }
  return dates;
}

// Both overloads end in the same pixel format, because QImage's comparison looks at size and
// format as well as pixels. The icon is asked for at 16 by 16, so it can equal only a node picture
// of that size.
QImage Picture(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage Picture(const std::string& key) {
  return NodePicture(key).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts the runs of a control's handler, then runs it.
void Count(std::function<void()>& handler, int& runs) {
  // inner takes a copy of the old handler before the assignment replaces it; calling handler
  // itself here would recurse without end. The counter is held by reference and must still exist
  // whenever the handler runs.
  handler = [&runs, inner = handler] {
    ++runs;
    if (inner) inner();
  };
}

TEST_F(FiscalViewTest, TheTreeShowsTheYearsWithTheirPicturesAndAClickLoadsAYear) {
  Open();
  QTreeWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "会计期间");
  EXPECT_EQ(Picture(root->icon(0)), Picture("All"));
  EXPECT_THAT(ShownYears(), ElementsAre("2009", "2010", "2011"));
  EXPECT_EQ(tree->currentItem(), root->child(0)) << "the start year is selected";
  EXPECT_EQ(Picture(root->child(0)->icon(0)), Picture("Open"));
  EXPECT_EQ(Picture(root->child(1)->icon(0)), Picture("Closed"));
  EXPECT_THAT(ShownDates(), ElementsAreArray(MonthStarts(2009, 1, 1)));

  // The key is the item's stored data, not its text: the node shown as "2010" is found under
  // "2010a".
  ClickTreeItem("2010a");
  EXPECT_EQ(form->tvwPeriod.Tag(), "2010a");
  EXPECT_THAT(ShownDates(), ElementsAreArray(MonthStarts(2010, 1, 1)));
  EXPECT_EQ(Picture(root->child(0)->icon(0)), Picture("Closed"));
  EXPECT_EQ(Picture(root->child(1)->icon(0)), Picture("Open"));
  EXPECT_EQ(tree->currentItem(), root->child(1));
}

TEST_F(FiscalViewTest, AClickOnTheCheckBoxRunsItsHandlerOnceAndCodeChangesOnlyMirror) {
  Open();
  int checkRuns = 0;
  int yearChanges = 0;
  // The counters go in after Open, because Open builds a new form with handlers of its own, and so
  // that nothing run while opening is counted.
  Count(form->chkMonth.Click, checkRuns);
  Count(form->udCurYear.Change, yearChanges);
  auto* box = Widget<QCheckBox>("chkMonth");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked()) << "a calendar year opens with calendar-month periods";
  EXPECT_FALSE(Grid()->isEnabled());

  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(checkRuns, 1);
  EXPECT_EQ(form->chkMonth.Value(), 0);
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(Grid()->isEnabled()) << "the handler's work reached the widgets";

  // The dialog's code sets the value: the model runs the handler itself,
  // once; the widget follows without a click of its own.
  form->chkMonth.SetValue(1);
  // Two runs in all: one from the mouse click above and one from SetValue. A widget that answered
  // the mirrored value with a click of its own would make it three.
  EXPECT_EQ(checkRuns, 2);
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(Grid()->isEnabled());

  // Text written by code shows, and raises no up-down change.
  form->txtCurYear.SetText("2010");
  EXPECT_EQ(Widget<QLineEdit>("txtCurYear")->text(), "2010");
  EXPECT_EQ(yearChanges, 0);
  EXPECT_THAT(ShownYears(), ElementsAre("2009", "2010", "2011"));
}

TEST_F(FiscalViewTest, TypingAStartDateAndPressingEnterCascadesThenEnterSaves) {
  Open();
  auto* box = Widget<QCheckBox>("chkMonth");
  // Unticking the box enables the grid, which the typing below needs.
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());

  TypeIntoStartDate(3, "2009-03-15");
  std::vector<std::string> expected = MonthStarts(2009, 1, 1);
  const std::vector<std::string> later = MonthStarts(2009, 3, 15);
  // Index 2 is period 3. January and February keep the 1st, and the ten later dates overwrite
  // March to December with the 15th, which fills the twelve entries exactly.
  std::copy(later.begin(), later.end(), expected.begin() + 2);
  EXPECT_THAT(ShownDates(), ElementsAreArray(expected));
  EXPECT_TRUE(form->IsLoaded()) << "the cell editor takes Enter for itself";
  EXPECT_THAT(boxes.Seen(), IsEmpty());

  // Enter outside the editor presses OK, which saves and says so.
  boxes.Press("确定");
  // The answer is queued before the key goes out, because the modal box opens inside the key press
  // and keyClick returns only after it has closed.
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Return);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, "会计期间修改成功！");
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(form->m_bSaveSet);
  // Read back from the account set, so this checks the save itself and not just what the grid
  // showed.
  EXPECT_THAT(StoredStarts(2009), ElementsAreArray(expected));
}

TEST_F(FiscalViewTest, EscAsksAboutUnsavedChangesAndClosesOnNoWithoutSaving) {
  Open();
  auto* box = Widget<QCheckBox>("chkMonth");
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  TypeIntoStartDate(5, "2009-05-20");
  // Index 4 is period 5. This makes sure that there is a change to ask about before Esc is
  // pressed.
  ASSERT_EQ(ShownDates()[4], "2009-05-20");

  boxes.Press("否(&N)");
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Escape);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].title, "Quorin提示");
  EXPECT_EQ(boxes.Seen()[0].text, "是否保存修改？");
  // The order of a message box's buttons depends on the platform's style, so only the set of texts
  // is compared.
  EXPECT_THAT(boxes.Seen()[0].buttons, ::testing::UnorderedElementsAre("是(&Y)", "否(&N)"));
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(view->isVisible());
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_THAT(StoredStarts(2009), ElementsAreArray(MonthStarts(2009, 1, 1)));

  // With nothing changed Esc closes at once.
  view.reset();
  // Open replaces the form before it replaces the view, so the view over the old form had to go
  // first.
  Open();
  QTest::keyClick(Tree(), Qt::Key_Escape);
  // Seen keeps the boxes of the whole test; the one counted here is the question answered earlier.
  EXPECT_EQ(boxes.Seen().size(), 1u);
  EXPECT_FALSE(form->IsLoaded());
}

// A failure that leaves a handler is told in the window's warning box: under
// the title every box of the dialog has, in the person's language, never the
// window's caption, and with that language's OK.
class FailureBox : public FiscalViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailureBox, AFailureThatLeavesAHandlerIsToldUnderTheDialogsTitle) {
  const std::string language = GetParam();
  const std::string title = language == "en" ? "Quorin" : "Quorin提示";
  const std::string ok = ButtonTextsFor(language).ok;
  UseLanguage(language);
  Open();
  form->cmdOK.Click = [] { throw platform::Error(platform::kErrDatabase, "磁盘已满", "test"); };
  boxes.Press(ok);
  QTest::mouseClick(Widget<QPushButton>("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].title, title);
  EXPECT_NE(boxes.Seen()[0].title, view->windowTitle().toStdString());
  EXPECT_EQ(boxes.Seen()[0].text, "磁盘已满");
  EXPECT_EQ(boxes.Seen()[0].pressed, ok);
  EXPECT_TRUE(form->IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Languages, FailureBox, ::testing::Values("chs", "en", "cht"));

// What the period updater saw of the screen while the dialog had it provide a
// year: the pointer and whether the tree was shown.
struct RebuildSight {
  // The defaults of the two flags are the values the test rejects, so a flag that was never filled
  // in cannot pass.
  int32_t year = 0;
  bool hourglass = false;
  bool treeVisible = true;
};

// A spy that still does the real work: it notes the screen first and then calls the base class, so
// the year is provided as usual and the dialog can finish its rebuild.
class SightUpdater : public host::PeriodUpdater {
 public:
  // The tree comes as a function because the updater is registered before Open has made any view;
  // it is looked up at the time of each call. The sights are shared between the test and whichever
  // updater the registry creates.
  SightUpdater(std::shared_ptr<std::vector<RebuildSight>> sights, std::function<QWidget*()> tree)
      : m_sights(std::move(sights)), m_tree(std::move(tree)) {}
  void AddDate(std::string& connectString, int32_t& year) override {
    const QCursor* cursor = QApplication::overrideCursor();
    m_sights->push_back({year, cursor != nullptr && cursor->shape() == Qt::WaitCursor, m_tree()->isVisible()});
    host::PeriodUpdater::AddDate(connectString, year);
  }

 private:
  std::shared_ptr<std::vector<RebuildSight>> m_sights;
  std::function<QWidget*()> m_tree;
};

TEST_F(FiscalViewTest, TheHourglassShowsAndTheTreeHidesWhileTheStartYearRebuilds) {
  auto sights = std::make_shared<std::vector<RebuildSight>>();
  registry.Register(contracts::kProgIdPeriodUpdater,
                    [this, sights] { return std::make_shared<SightUpdater>(sights, [this] { return Tree(); }); });
  Open();
  QWidget* upDown = Widget<QWidget>("udCurYear");
  ASSERT_NE(upDown, nullptr);
  QToolButton* up = nullptr;
  // The up-down control holds its arrows as tool buttons, which are told apart by arrow type.
  for (QToolButton* button : upDown->findChildren<QToolButton*>()) {
    if (button->arrowType() == Qt::UpArrow) up = button;
  }
  ASSERT_NE(up, nullptr);

  QTest::mouseClick(up, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(Widget<QLineEdit>("txtCurYear")->text(), "2010");
  // The spy was in place before Open, so this counts the calls made while opening as well as those
  // of the click.
  ASSERT_EQ(sights->size(), 1u);
  EXPECT_EQ((*sights)[0].year, 2010);
  EXPECT_TRUE((*sights)[0].hourglass);
  EXPECT_FALSE((*sights)[0].treeVisible);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back";
  EXPECT_TRUE(Tree()->isVisible());
  // The tree begins at the start year, so moving that from 2009 to 2010 drops the 2009 node.
  EXPECT_THAT(ShownYears(), ElementsAre("2010", "2011"));
  EXPECT_THAT(ShownDates(), ElementsAreArray(MonthStarts(2010, 1, 1)));
}

// The up-down's arrows take no focus themselves: a mouse press gives it to
// the up-down, which ends a cell editor left open, but a press that moves no
// focus (an accessibility action's) does not. Either way the step ends the
// editor first, as Enter does, and what was typed is asked about and saved
// for 2009 before 2008 is laid out and shown.
TEST_F(FiscalViewTest, AStartYearArrowEndsAnOpenCellEditorInTheYearItWasTypedInto) {
  struct Case {
    const char* name;
    std::function<void(QToolButton*)> press;
  };
  const std::vector<Case> cases = {
      {"a mouse click", [](QToolButton* arrow) { QTest::mouseClick(arrow, Qt::LeftButton); }},
      {"a press that moves no focus", [](QToolButton* arrow) { arrow->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Open();
    auto* box = Widget<QCheckBox>("chkMonth");
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTableWidget* grid = Grid();
    grid->setFocus();
    grid->setCurrentCell(2, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = OpenCellEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    TypeInto(editor, "2009-03-15");
    QToolButton* down = nullptr;
    for (QToolButton* button : Widget<QWidget>("udCurYear")->findChildren<QToolButton*>()) {
      if (button->arrowType() == Qt::DownArrow) down = button;
    }
    ASSERT_NE(down, nullptr);
    ASSERT_EQ(down->focusPolicy(), Qt::NoFocus);

    const std::size_t seenBefore = boxes.Seen().size();
    boxes.Press("是(&Y)");
    boxes.Press("确定");
    c.press(down);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Seen().size(), seenBefore + 2);
    EXPECT_EQ(boxes.Seen()[seenBefore].text, "是否保存修改？");
    EXPECT_EQ(boxes.Seen()[seenBefore + 1].text, "会计期间修改成功！");
    EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
    EXPECT_EQ(OpenCellEditor(), nullptr);
    EXPECT_EQ(Widget<QLineEdit>("txtCurYear")->text(), "2008");
    EXPECT_THAT(ShownYears(), ElementsAre("2008", "2009", "2010", "2011"));
    EXPECT_EQ(ShownDates()[2], "2008-03-15");
    view.reset();
    form.reset();
  }
}

}  // namespace
}  // namespace ostrel::gui::testing
