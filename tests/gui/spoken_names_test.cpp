// What a screen reader reads of the window, through Qt's own accessibility
// interfaces (the ones its AT-SPI bridge publishes): every control's name in
// the person's language, each period's row as its number, start, end and
// lock with the reason as the description (a closed ledger's boxes too), the
// date editor named as its cell, the options as radio buttons whose toggle is
// a person's click, the up-downs as spin buttons whose value can be set and
// whose arrows can be pressed, a message box's text as its description.
// tests/app/accessibility_run.sh reads the same over AT-SPI itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "fiscal_view_fixture.h"
#include "gui/accessible_names.h"
#include "localisation/mdl_language.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace ostrel::gui::testing {
namespace {

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(accessible, nullptr);
  return accessible;
}

std::string Spoken(QObject* object, QAccessible::Text what = QAccessible::Name) {
  QAccessibleInterface* accessible = Accessible(object);
  return accessible != nullptr ? accessible->text(what).toStdString() : std::string();
}

// The cell of the grid's table row `row` (0 the first period) and column.
QAccessibleInterface* GridCell(QTableWidget* grid, int row, int col) {
  QAccessibleInterface* table = Accessible(grid);
  if (table == nullptr || table->tableInterface() == nullptr) return nullptr;
  return table->tableInterface()->cellAt(row, col);
}

std::string CellName(QTableWidget* grid, int row, int col) {
  QAccessibleInterface* cell = GridCell(grid, row, col);
  return cell != nullptr ? cell->text(QAccessible::Name).toStdString() : std::string();
}

void DoAction(QObject* object, const QString& action) {
  QAccessibleInterface* accessible = Accessible(object);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action))
      << accessible->actionInterface()->actionNames().join(",").toStdString();
  accessible->actionInterface()->doAction(action);
  QApplication::processEvents();
}

TEST(SpokenCaption, ReadsACaptionWithoutItsAccessKeyMarkOrColon) {
  struct Case {
    const char* caption;
    const char* spoken;
  };
  const std::vector<Case> cases = {
      {"确认(&O)", "确认"},
      {"關閉（&C）", "關閉"},
      {"&OK", "OK"},
      {"&Close", "Close"},
      {"启用会计年度：", "启用会计年度"},
      {"Start year:", "Start year"},
      {"Profit && loss", "Profit & loss"},
      {"12", "12"},
      {"", ""},
      {"Save (&S):", "Save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(SpokenCaption(c.caption).toStdString(), c.spoken);
  }
}

// A form whose controls a test places.
class PlacedForm : public platform::Form {
 public:
  PlacedForm() : platform::Form("placed") {}
  void Add(platform::Control& control) { AddControl(control); }
};

// A form of labels around one box: which label captions the box.
TEST(CaptionLabel, IsTheNearestLabelToTheLeftOnTheLineElseTheOneLinedUpAbove) {
  struct Place {
    const char* caption;
    platform::Geometry place;
    bool visible;
  };
  struct Case {
    const char* what;
    std::vector<Place> labels;
    const char* expected;  // "" for none
  };
  const platform::Geometry box{3000, 1000, 1000, 300};
  const std::vector<Case> cases = {
      {"the label left of it", {{"Left:", {1000, 1050, 1500, 200}, true}}, "Left:"},
      {"the nearer of two on the line",
       {{"Far:", {100, 1050, 800, 200}, true}, {"Near:", {1500, 1050, 1400, 200}, true}},
       "Near:"},
      {"the line before the one above",
       {{"Above:", {3000, 700, 1000, 200}, true}, {"Left:", {1000, 1050, 1500, 200}, true}},
       "Left:"},
      {"the one lined up above", {{"Above:", {3100, 700, 1000, 200}, true}}, "Above:"},
      {"none above but off its left edge", {{"Above:", {3600, 700, 1000, 200}, true}}, ""},
      {"none far above", {{"Above:", {3000, 100, 1000, 200}, true}}, ""},
      {"none to its right", {{"Right:", {4100, 1050, 800, 200}, true}}, ""},
      {"no hidden label", {{"Hidden:", {1000, 1050, 1500, 200}, false}}, ""},
      {"no label without words",
       {{"Words:", {100, 1050, 800, 200}, true}, {"&", {1500, 1050, 1400, 200}, true}},
       "Words:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacedForm form;
    platform::TextBox target("target");
    target.SetPlace(box);
    form.Add(target);
    std::vector<std::unique_ptr<platform::Label>> labels;
    for (const Place& p : c.labels) {
      labels.push_back(std::make_unique<platform::Label>(p.caption));
      labels.back()->SetCaption(p.caption);
      labels.back()->SetPlace(p.place);
      labels.back()->SetVisible(p.visible);
      form.Add(*labels.back());
    }
    const platform::Label* found = CaptionLabelOf(form, target);
    EXPECT_EQ(found != nullptr ? found->Caption() : std::string(), c.expected);
  }
}

class SpokenNamesTest : public FiscalViewTest {
 protected:
  void Close() {
    view.reset();
    form.reset();
  }
};

TEST_F(SpokenNamesTest, EveryControlIsNamedInThePersonsLanguage) {
  struct Case {
    const char* language;
    std::vector<std::pair<const char*, const char*>> names;  // widget, name
    const char* lockedPeriod3;
  };
  const std::vector<Case> cases = {
      {"chs",
       {{"txtCurYear", "启用会计年度"},
        {"udCurYear", "启用会计年度"},
        {"txtCurPeriod", "启用会计期间"},
        {"udCurPeriod", "启用会计期间"},
        {"chkMonth", "自然年度会计期间"},
        {"opt12", "会计期间数：12"},
        {"opt13", "会计期间数：13"},
        {"tvwPeriod", "会计年度"},
        {"qr", "会计期间表"},
        {"cmdOK", "确认"},
        {"cmdCancel", "关闭"}},
       "第3期，开始 2009-03-01，结束 2009-03-31，已锁定"},
      {"en",
       {{"txtCurYear", "Start year"},
        {"udCurYear", "Start year"},
        {"txtCurPeriod", "Start period"},
        {"udCurPeriod", "Start period"},
        {"chkMonth", "Calendar months"},
        {"opt12", "Periods: 12"},
        {"opt13", "Periods: 13"},
        {"tvwPeriod", "Fiscal Years"},
        {"qr", "Period table"},
        {"cmdOK", "OK"},
        {"cmdCancel", "Close"}},
       "Period 3, start 2009-03-01, end 2009-03-31, locked"},
      {"cht",
       {{"txtCurYear", "啟用會計年度"},
        {"udCurYear", "啟用會計年度"},
        {"txtCurPeriod", "啟用會計期間"},
        {"udCurPeriod", "啟用會計期間"},
        {"chkMonth", "自然年度會計期間"},
        {"opt12", "會計期間數：12"},
        {"opt13", "會計期間數：13"},
        {"tvwPeriod", "會計年度"},
        {"qr", "會計期間表"},
        {"cmdOK", "確認"},
        {"cmdCancel", "關閉"}},
       "第3期，開始 2009-03-01，結束 2009-03-31，已鎖定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseLanguage(c.language);
    Open();
    for (const auto& [widget, name] : c.names) {
      SCOPED_TRACE(widget);
      EXPECT_EQ(Spoken(Widget<QWidget>(widget)), name);
    }
    EXPECT_EQ(CellName(Grid(), 2, 0), c.lockedPeriod3);
    // The up-down's arrows say what they do, in the same language.
    const QList<QAbstractButton*> arrows = Widget<QWidget>("udCurYear")->findChildren<QAbstractButton*>();
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_EQ(Spoken(arrows[0]), localisation::GetResString("增加"));
    EXPECT_EQ(Spoken(arrows[1]), localisation::GetResString("减少"));
    EXPECT_NE(Spoken(arrows[0]), Spoken(arrows[1]));
    Close();
  }
}

TEST_F(SpokenNamesTest, EachCellOfAPeriodsRowReadsItsNumberStartEndAndLock) {
  Open();
  struct Case {
    int row;
    const char* name;
  };
  // Calendar months: every start locked, the reason in the description.
  for (const Case& c : std::vector<Case>{{0, "第1期，开始 2009-01-01，结束 2009-01-31，已锁定"},
                                         {1, "第2期，开始 2009-02-01，结束 2009-02-28，已锁定"},
                                         {11, "第12期，开始 2009-12-01，结束 2009-12-31，已锁定"}}) {
    SCOPED_TRACE(c.row);
    for (int col = 0; col < 2; ++col) {
      SCOPED_TRACE(col);
      EXPECT_EQ(CellName(Grid(), c.row, col), c.name);
      QAccessibleInterface* cell = GridCell(Grid(), c.row, col);
      ASSERT_NE(cell, nullptr);
      EXPECT_THAT(cell->text(QAccessible::Description).toStdString(),
                  ::testing::HasSubstr("自然年度会计期间按月份开始，开始时间不能修改"));
    }
  }
  // Unchecked through the accessibility action: the starts are open, and
  // the names say so at once; the description keeps the span and days.
  DoAction(Widget<QCheckBox>("chkMonth"), QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(form->chkMonth.Value(), 0);
  EXPECT_EQ(CellName(Grid(), 2, 1), "第3期，开始 2009-03-01，结束 2009-03-31");
  QAccessibleInterface* cell = GridCell(Grid(), 2, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Description).toStdString(), "第3期：2009-03-01 至 2009-03-31，共 31 天");
  // A typed start moves the later periods and the end of the one before.
  TypeIntoStartDate(3, "2009-03-15");
  EXPECT_EQ(CellName(Grid(), 1, 1), "第2期，开始 2009-02-01，结束 2009-03-14");
  EXPECT_EQ(CellName(Grid(), 2, 1), "第3期，开始 2009-03-15，结束 2009-04-14");
}

// A person who opens a start date's editor from the keyboard hears the
// period it edits, and the calendar's button says what it does.
TEST_F(SpokenNamesTest, TheStartDatesEditorIsNamedAsItsCell) {
  Open();
  DoAction(Widget<QCheckBox>("chkMonth"), QAccessibleActionInterface::toggleAction());
  QTableWidget* grid = Grid();
  grid->setFocus();
  grid->setCurrentCell(2, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Spoken(editor), "第3期，开始 2009-03-01，结束 2009-03-31");
  const QList<QAbstractButton*> buttons = editor->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(Spoken(buttons[0]), "选择日期");
  QTest::keyClick(editor, Qt::Key_Escape);
}

// A closed ledger locks the start year, the start period and the start
// year's dates: each says so and why, as its tooltip does.
TEST_F(SpokenNamesTest, TheLockedBoxesAndCellsOfAClosedLedgerSayWhy) {
  set->SetProfile("GL", "Closed", "1");
  Open();
  for (const char* box : {"txtCurYear", "udCurYear", "txtCurPeriod", "udCurPeriod"}) {
    SCOPED_TRACE(box);
    QWidget* widget = Widget<QWidget>(box);
    EXPECT_EQ(Spoken(widget, QAccessible::Description), "总账已结账，启用会计年度和会计期间不能修改");
    EXPECT_TRUE(Accessible(widget)->state().disabled);
  }
  EXPECT_EQ(CellName(Grid(), 2, 1), "第3期，开始 2009-03-01，结束 2009-03-31，已锁定");
  QAccessibleInterface* cell = GridCell(Grid(), 2, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_THAT(cell->text(QAccessible::Description).toStdString(),
              ::testing::HasSubstr("总账已结账，启用年度的会计期间不能修改"));
}

// The rows' names read the grid's model: a start that is no date gives no
// end to it nor to the period before; a row that is gone reads as nothing.
TEST_F(SpokenNamesTest, ARowWhoseDatesAreNoDatesIsReadWithoutItsEnd) {
  Open();
  form->qr.Cell(4, 2).SetCellText("abc");
  struct Case {
    int modelRow;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{2, "第1期，开始 2009-01-01，结束 2009-01-31，已锁定"},
                                         {3, "第2期，开始 2009-02-01，已锁定"},
                                         {4, "第3期，开始 abc，已锁定"},
                                         {1, ""},
                                         {14, ""}}) {
    SCOPED_TRACE(c.modelRow);
    EXPECT_EQ(PeriodRowName(form->qr, c.modelRow), c.name);
  }
}

TEST_F(SpokenNamesTest, TheOptionsAreRadioButtonsWhoseToggleIsAPersonsClick) {
  Open();
  auto* twelve = Widget<QRadioButton>("opt12");
  auto* thirteen = Widget<QRadioButton>("opt13");
  QAccessibleInterface* accessible = Accessible(thirteen);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
  EXPECT_TRUE(accessible->state().checkable);
  EXPECT_TRUE(Accessible(twelve)->state().checked);
  // Locked by the calendar months: no toggle is offered.
  EXPECT_FALSE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

  DoAction(Widget<QCheckBox>("chkMonth"), QAccessibleActionInterface::toggleAction());
  DoAction(thirteen, QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(form->opt13.Value());
  EXPECT_FALSE(form->opt12.Value());
  EXPECT_EQ(form->qr.RowCount(), 14);  // the header and 13 periods
  EXPECT_TRUE(Accessible(thirteen)->state().checked);
  EXPECT_FALSE(Accessible(twelve)->state().checked);
  // The selected option toggled again stays selected: the model's group
  // decides, as for a person's click.
  DoAction(thirteen, QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(form->opt13.Value());
  EXPECT_TRUE(thirteen->isChecked());
}

// The up-down's arrows are buttons whose press action steps as a click does.
TEST_F(SpokenNamesTest, AnUpDownsArrowStepsThroughItsPressAction) {
  Open();
  ASSERT_EQ(form->txtCurPeriod.Text(), "1");
  const QList<QAbstractButton*> arrows = Widget<QWidget>("udCurPeriod")->findChildren<QAbstractButton*>();
  ASSERT_EQ(arrows.size(), 2);
  DoAction(arrows[0], QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([this] { return form->txtCurPeriod.Text() == "2"; }, 5000));
  EXPECT_EQ(Widget<QLineEdit>("txtCurPeriod")->text(), "2");
}

// The up-down is a spin button whose value is its box's number; a value set
// through accessibility is reached by steps, each a click, and a step past
// the range changes nothing, which ends the steps.
TEST_F(SpokenNamesTest, AnUpDownIsASpinButtonThatStepsToAValueSetThroughAccessibility) {
  Open();
  QWidget* upDown = Widget<QWidget>("udCurPeriod");
  QAccessibleInterface* accessible = Accessible(upDown);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
  QAccessibleValueInterface* value = accessible->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toDouble(), 1.0);
  EXPECT_EQ(value->minimumValue().toDouble(), 1.0);
  EXPECT_EQ(value->maximumValue().toDouble(), 12.0);
  EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), "1");
  struct Case {
    double target;
    const char* reached;
  };
  for (const Case& c : std::vector<Case>{{4, "4"}, {2, "2"}, {20, "12"}, {0, "1"}}) {
    SCOPED_TRACE(c.target);
    value->setCurrentValue(c.target);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->txtCurPeriod.Text() == c.reached; }, 5000));
    QTest::qWait(50);  // no step follows the one that reached it
    EXPECT_EQ(form->txtCurPeriod.Text(), c.reached);
    EXPECT_EQ(Accessible(upDown)->valueInterface()->currentValue().toDouble(), std::stod(c.reached));
  }
}

TEST_F(SpokenNamesTest, AMessageBoxIsReadWithItsText) {
  Open();
  DoAction(Widget<QCheckBox>("chkMonth"), QAccessibleActionInterface::toggleAction());
  DoAction(Widget<QRadioButton>("opt13"), QAccessibleActionInterface::toggleAction());
  boxes.Press("确定");
  // Qt's press action clicks a moment later, as a button shown pressed does.
  DoAction(Widget<QPushButton>("cmdOK"), QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.Seen().empty(); }, 5000));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, "会计期间修改成功！");
  EXPECT_EQ(boxes.Seen()[0].description, boxes.Seen()[0].text);
}

}  // namespace
}  // namespace ostrel::gui::testing
