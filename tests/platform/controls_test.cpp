#include "platform/controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"

namespace ostrel::platform {
namespace {

using Log = std::vector<std::string>;

// The dialog's year and layout controls, each handler writing its name to the log.
struct Controls {
  TextBox txtCurYear{"txtCurYear"};
  // Holds on to the text box it steps, so the box has to be declared first: members are
  // constructed in declaration order. The option group stands before its two buttons for the same
  // reason.
  UpDown udCurYear{"udCurYear", txtCurYear};
  CheckBox chkMonth{"chkMonth"};
  OptionGroup layout;
  OptionButton opt12{"opt12", layout};
  OptionButton opt13{"opt13", layout};
  CommandButton cmdOK{"cmdOK"};
  Log log;

  // The handlers capture this, so the object must stay where it was built; handlers in a copy
  // would still write to the first object's log.
  Controls() {
    txtCurYear.SetText("2009");
    udCurYear.SetMin(1900);
    udCurYear.SetMax(2100);
    // Logs the box's text rather than a fixed name, which shows that the new year is already in
    // the box when Change runs.
    udCurYear.Change = [this] { log.push_back("udCurYear:" + txtCurYear.Text()); };
    chkMonth.Click = [this] { log.push_back("chkMonth:" + std::to_string(chkMonth.Value())); };
    opt12.Click = [this] { log.push_back("opt12"); };
    opt13.Click = [this] { log.push_back("opt13"); };
    cmdOK.Click = [this] { log.push_back("cmdOK"); };
  }
};

TEST(ControlEvents, RunTheLegacyHandlers) {
  struct Row {
    std::string name;
    std::function<void(Controls&)> setup;  // runs before the log is cleared
    std::function<void(Controls&)> actions;
    Log expected;
  };
  auto none = [](Controls&) {};
  const std::vector<Row> rows = {
      {"check box set to a new value runs Click once",
       none,
       [](Controls& c) { c.chkMonth.SetValue(1); },
       {"chkMonth:1"}},
      {"check box set to its value runs nothing", none, [](Controls& c) { c.chkMonth.SetValue(0); }, {}},
      {"check box set twice to the same new value runs Click once",
       none,
       [](Controls& c) {
         c.chkMonth.SetValue(1);
         c.chkMonth.SetValue(1);
       },
       {"chkMonth:1"}},
      {"user clicks toggle the check box",
       none,
       [](Controls& c) {
         c.chkMonth.UserClick();
         c.chkMonth.UserClick();
       },
       {"chkMonth:1", "chkMonth:0"}},
      {"disabled check box ignores the user",
       [](Controls& c) { c.chkMonth.SetEnabled(false); },
       [](Controls& c) { c.chkMonth.UserClick(); },
       {}},
      {"code still sets a disabled check box",
       [](Controls& c) { c.chkMonth.SetEnabled(false); },
       [](Controls& c) { c.chkMonth.SetValue(1); },
       {"chkMonth:1"}},
      {"selecting an unselected option runs only its own Click",
       [](Controls& c) { c.opt12.SetValue(true); },
       [](Controls& c) { c.opt13.SetValue(true); },
       {"opt13"}},
      {"selecting the selected option runs nothing",
       [](Controls& c) { c.opt12.SetValue(true); },
       [](Controls& c) {
         c.opt12.SetValue(true);
         c.opt12.UserClick();
       },
       {}},
      {"deselecting an option runs nothing",
       [](Controls& c) { c.opt12.SetValue(true); },
       [](Controls& c) { c.opt12.SetValue(false); },
       {}},
      {"user clicks on options",
       none,
       [](Controls& c) {
         c.opt13.UserClick();
         c.opt12.UserClick();
       },
       {"opt13", "opt12"}},
      {"disabled option ignores the user",
       [](Controls& c) { c.opt13.SetEnabled(false); },
       [](Controls& c) { c.opt13.UserClick(); },
       {}},
      {"command button", none, [](Controls& c) { c.cmdOK.UserClick(); }, {"cmdOK"}},
      {"disabled command button",
       [](Controls& c) { c.cmdOK.SetEnabled(false); },
       [](Controls& c) { c.cmdOK.UserClick(); },
       {}},
      {"text written by code raises nothing", none, [](Controls& c) { c.txtCurYear.SetText("2010"); }, {}},
      {"up-down steps, writes, then raises Change",
       none,
       [](Controls& c) {
         c.udCurYear.UserClickUp();
         c.udCurYear.UserClickUp();
         c.udCurYear.UserClickDown();
       },
       {"udCurYear:2010", "udCurYear:2011", "udCurYear:2010"}},
      {"up-down at the maximum does nothing",
       [](Controls& c) { c.txtCurYear.SetText("2100"); },
       [](Controls& c) { c.udCurYear.UserClickUp(); },
       {}},
      {"up-down at the minimum does nothing",
       [](Controls& c) { c.txtCurYear.SetText("1900"); },
       [](Controls& c) { c.udCurYear.UserClickDown(); },
       {}},
      {"up-down clamps a large step to the end",
       [](Controls& c) { c.udCurYear.SetIncrement(5); },
       [](Controls& c) {
         c.txtCurYear.SetText("2098");
         c.udCurYear.UserClickUp();
         c.udCurYear.UserClickUp();
       },
       {"udCurYear:2100"}},
      {"up-down steps a value above the range down into it",
       [](Controls& c) { c.txtCurYear.SetText("2101"); },
       [](Controls& c) { c.udCurYear.UserClickDown(); },
       {"udCurYear:2100"}},
      {"up-down moves a value far above the range to its end, going down",
       [](Controls& c) { c.txtCurYear.SetText("9999"); },
       [](Controls& c) { c.udCurYear.UserClickDown(); },
       {"udCurYear:2100"}},
      {"up-down never steps a value above the range up to its end",
       [](Controls& c) { c.txtCurYear.SetText("9999"); },
       [](Controls& c) { c.udCurYear.UserClickUp(); },
       {}},
      {"up-down steps a value below the range up into it",
       [](Controls& c) { c.txtCurYear.SetText("1899"); },
       [](Controls& c) { c.udCurYear.UserClickUp(); },
       {"udCurYear:1900"}},
      {"up-down never steps a value below the range down to its end",
       [](Controls& c) { c.txtCurYear.SetText("1000"); },
       [](Controls& c) { c.udCurYear.UserClickDown(); },
       {}},
      {"up-down adds the step to the number shown, not to the range's end",
       [](Controls& c) { c.udCurYear.SetMax(2012); },
       [](Controls& c) {
         c.txtCurYear.SetText("2013");
         c.udCurYear.UserClickDown();
       },
       {"udCurYear:2012"}},
      {"up-down reads the leading number of the box",
       [](Controls& c) { c.txtCurYear.SetText(" 2009abc"); },
       [](Controls& c) { c.udCurYear.UserClickUp(); },
       {"udCurYear:2010"}},
      {"up-down reads a box without a number as 0, below the range",
       [](Controls& c) { c.txtCurYear.SetText("abc"); },
       [](Controls& c) {
         c.udCurYear.UserClickDown();
         c.udCurYear.UserClickUp();
       },
       {"udCurYear:1900"}},
      {"disabled up-down ignores the user",
       [](Controls& c) { c.udCurYear.SetEnabled(false); },
       [](Controls& c) {
         c.udCurYear.UserClickUp();
         c.udCurYear.UserClickDown();
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Controls c;
    row.setup(c);
    c.log.clear();
    row.actions(c);
    EXPECT_EQ(c.log, row.expected);
  }
}

// The answer says whether the control accepted the click, not whether anything changed. Only a
// disabled control answers false here.
TEST(ControlEvents, UserCallsAnswerWhetherTheClickWasTaken) {
  Controls c;
  EXPECT_TRUE(c.chkMonth.UserClick());
  EXPECT_TRUE(c.opt12.UserClick());
  EXPECT_TRUE(c.opt12.UserClick());  // taken, though it changes nothing
  EXPECT_TRUE(c.cmdOK.UserClick());
  EXPECT_TRUE(c.udCurYear.UserClickUp());
  for (Control* control : std::vector<Control*>{&c.chkMonth, &c.opt12, &c.cmdOK, &c.udCurYear}) {
    control->SetEnabled(false);
  }
  EXPECT_FALSE(c.chkMonth.UserClick());
  EXPECT_FALSE(c.opt12.UserClick());
  EXPECT_FALSE(c.cmdOK.UserClick());
  EXPECT_FALSE(c.udCurYear.UserClickUp());
  EXPECT_FALSE(c.udCurYear.UserClickDown());
  // The one accepted step moved 2009 to 2010; the refused clicks left the box alone.
  EXPECT_EQ(c.txtCurYear.Text(), "2010");
}

TEST(ControlEvents, ValuesAfterOptionAndUpDownChanges) {
  Controls c;
  c.opt12.SetValue(true);
  c.opt13.UserClick();
  EXPECT_FALSE(c.opt12.Value());
  EXPECT_TRUE(c.opt13.Value());
  // Clearing the selected option does not bring the earlier one back: the group is left with none
  // selected.
  c.opt13.SetValue(false);
  EXPECT_FALSE(c.opt12.Value());
  EXPECT_FALSE(c.opt13.Value());

  c.txtCurYear.SetText("2100");
  c.udCurYear.UserClickUp();
  EXPECT_EQ(c.txtCurYear.Text(), "2100");
  // Reads as 2100, the maximum, so a step up has nowhere to go and the trailing letters survive. A
  // step down does write, and replaces the whole text with "2099".
  c.txtCurYear.SetText("2100abc");
  c.udCurYear.UserClickUp();
  EXPECT_EQ(c.txtCurYear.Text(), "2100abc");  // nothing moved, nothing written
  c.udCurYear.UserClickDown();
  EXPECT_EQ(c.txtCurYear.Text(), "2099");
}

// Click runs inside SetValue, after the new value is stored. Setting the check box to 1 logs begin
// and selects opt13, whose handler sets the box to 0; that is a change, so Click starts again. The
// inner run finds opt13 already selected, which ends the recursion, and both runs then log their
// end.
TEST(ControlEvents, ClickRunsAtOnceBeforeTheNextStatement) {
  Controls c;
  c.chkMonth.Click = [&c] {
    c.log.push_back("chkMonth:begin");
    c.opt13.SetValue(true);
    c.log.push_back("chkMonth:end");
  };
  c.opt13.Click = [&c] {
    c.log.push_back("opt13");
    c.chkMonth.SetValue(0);  // nested back into the check box: runs its Click again
  };
  c.chkMonth.SetValue(1);
  EXPECT_EQ(c.log, (Log{"chkMonth:begin", "opt13", "chkMonth:begin", "chkMonth:end", "chkMonth:end"}));
  // The nested call's 0 stands, so the outer SetValue must not write its 1 again after the handler
  // returns.
  EXPECT_EQ(c.chkMonth.Value(), 0);
  EXPECT_TRUE(c.opt13.Value());
}

// The states are 0, 1 and 2. A refused value throws before Click runs, which is why the log holds
// only the entry for 2. A user click on the grayed state leads to 1, not to 0.
TEST(ControlEvents, CheckBoxRefusesValuesOutsideItsStates) {
  Controls c;
  EXPECT_THROW(c.chkMonth.SetValue(3), Error);
  EXPECT_THROW(c.chkMonth.SetValue(-1), Error);
  c.chkMonth.SetValue(2);  // grayed
  EXPECT_EQ(c.log, Log{"chkMonth:2"});
  c.chkMonth.UserClick();
  EXPECT_EQ(c.chkMonth.Value(), 1);
}

TEST(ControlObserver, SeesEveryCodeSideChange) {
  Controls c;
  std::map<std::string, int> seen;
  for (Control* control : std::vector<Control*>{&c.txtCurYear, &c.udCurYear, &c.chkMonth, &c.opt12, &c.opt13}) {
    // Set after the constructor has run, so the initial text and range are not counted.
    control->SetObserver([&seen](Control& changed) { ++seen[changed.Name()]; });
  }
  c.txtCurYear.SetText("2011");
  c.udCurYear.SetMax(2050);
  c.chkMonth.SetValue(1);
  c.chkMonth.SetCaption("自然年度会计期间");
  c.opt12.SetValue(true);
  c.opt13.SetValue(true);  // the deselected opt12 is shown again too
  // Counts for the text box, whose text the step rewrites, and not for the up-down, whose own
  // count of 1 comes from SetMax.
  c.udCurYear.UserClickUp();
  EXPECT_EQ(seen, (std::map<std::string, int>{
                      {"txtCurYear", 2}, {"udCurYear", 1}, {"chkMonth", 2}, {"opt12", 2}, {"opt13", 1}}));
}

// The character after a single ampersand is the key, given in upper case. A doubled ampersand is a
// literal one and is skipped as a pair, so "&&a&b" yields 'B'. An ampersand at the very end has
// nothing to mark and gives 0, the same as no ampersand.
TEST(CommandButtonAccessKey, ReadsTheAmpersandOfTheCaption) {
  struct Row {
    std::string caption;
    char key;
  };
  const std::vector<Row> rows = {
      {"确认(&O)", 'O'}, {"关闭(&C)", 'C'}, {"&save", 'S'}, {"no key", 0},
      {"A&&B", 0},       {"&&a&b", 'B'},    {"end&", 0},    {"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    CommandButton button("cmd");
    button.SetCaption(row.caption);
    EXPECT_EQ(button.AccessKey(), row.key);
  }
}

// SetDesignFont sets the current font as well, while SetFont changes only the current one, so the
// design font stays available afterwards.
TEST(ControlProperties, DesignFontStaysWhenTheFontChanges) {
  Label label("Label7");
  label.SetDesignFont({"宋体", 9.0, false});
  EXPECT_EQ(label.Font(), (FontSpec{"宋体", 9.0, false}));
  label.SetFont({"Arial", 10.0, true});
  EXPECT_EQ(label.Font(), (FontSpec{"Arial", 10.0, true}));
  EXPECT_EQ(label.DesignFont(), (FontSpec{"宋体", 9.0, false}));
  EXPECT_TRUE(label.HasCaption());
  EXPECT_FALSE(TextBox("txt").HasCaption());
}

}  // namespace
}  // namespace ostrel::platform
