/*
 * Drives a form through loading, showing and unloading without a real window. A small form
 * subclass logs its lifecycle hooks, and the tests compare that log with the expected order. The
 * headless backend stands in for the user: it runs a script while the form is modal, answers
 * message boxes from a queue and records what happened as events. A scope object installs the
 * backend that Ui() returns, and the last test covers what happens when none is installed.
 */
#include "platform/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_ui.h"

namespace ostrel::platform {
namespace {

using Log = std::vector<std::string>;

// Records lifecycle hooks in call order. The controls are members, so they already exist when the
// constructor body registers them.
class LoggingForm : public Form {
 public:
  LoggingForm() : Form("frmTest") {
    SetCaption("会计期间");
    cmdOK.SetCaption("确认(&O)");
    cmdOK.SetDefault(true);
    cmdCancel.SetCaption("关闭(&C)");
    cmdCancel.SetCancel(true);
    // Closing goes through the ordinary Unload path, so a click on Cancel appears in the log just
    // like any other unload.
    cmdCancel.Click = [this] { Unload(); };
    AddControl(txtCurYear);
    AddControl(frame0);
    AddControl(frame1);
    AddControl(cmdOK);
    AddControl(cmdCancel);
  }

  TextBox txtCurYear{"txtCurYear"};
  // Two frames share one name and differ by index, which the lookup test relies on.
  Frame frame0{"Frame1", 0};
  Frame frame1{"Frame1", 1};
  CommandButton cmdOK{"cmdOK"};
  CommandButton cmdCancel{"cmdCancel"};
  Log log;

 protected:
  void OnLoad() override { log.push_back("Load"); }
  void OnActivate() override { log.push_back("Activate"); }
  void OnUnload() override { log.push_back("Unload"); }
};

TEST(FormLifecycle, LoadsOnceUntilUnloaded) {
  LoggingForm form;
  EXPECT_FALSE(form.IsLoaded());
  // Leaves no entry in the log, as the final comparison shows.
  form.Unload();  // an unloaded form has nothing to unload
  form.EnsureLoaded();
  form.EnsureLoaded();
  EXPECT_TRUE(form.IsLoaded());
  form.Unload();
  form.Unload();
  EXPECT_FALSE(form.IsLoaded());
  form.EnsureLoaded();
  // The close box unloads the form too, which accounts for the second "Unload" below.
  form.PressCloseBox();
  EXPECT_EQ(form.log, (Log{"Load", "Unload", "Load", "Unload"}));
}

TEST(FormLifecycle, FindsControlsAndButtonRoles) {
  LoggingForm form;
  // Lookup by name ignores case.
  EXPECT_EQ(form.FindControl("txtcuryear"), &form.txtCurYear);
  EXPECT_EQ(form.FindControl("Frame1", 1), &form.frame1);
  EXPECT_EQ(form.FindControl("Frame1", 0), &form.frame0);
  // A name shared by indexed controls finds nothing unless the index is given.
  EXPECT_EQ(form.FindControl("Frame1"), nullptr);
  EXPECT_EQ(form.FindControl("chkMonth"), nullptr);
  EXPECT_EQ(form.DefaultButton(), &form.cmdOK);
  EXPECT_EQ(form.CancelButton(), &form.cmdCancel);
  EXPECT_EQ(form.Controls().size(), 5u);
}

TEST(FormLifecycle, ObserverSeesCaptionFontAndLoadState) {
  LoggingForm form;
  int changes = 0;
  // Attached after construction, so the caption set in the constructor is not counted.
  form.SetObserver([&changes](Form&) { ++changes; });
  form.SetCaption("Accounting periods");
  form.SetFont({"Arial", 9.0, false});
  form.SetClientSize(7575, 6075);
  form.EnsureLoaded();
  form.Unload();
  // One notification each for caption, font, client size, load and unload.
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(form.ClientWidth(), 7575);
  EXPECT_EQ(form.ClientHeight(), 6075);
}

// Member order matters: the backend must exist before the scope that installs it, and since
// destruction runs in reverse, the form goes first and the backend last.
class HeadlessRun : public ::testing::Test {
 protected:
  HeadlessUi ui;
  ScopedUi scoped{ui};
  LoggingForm form;

  std::vector<UiEvent::Kind> Kinds() const {
    std::vector<UiEvent::Kind> kinds;
    for (const UiEvent& event : ui.Events()) kinds.push_back(event.kind);
    return kinds;
  }
};

TEST_F(HeadlessRun, PressesTheCloseBoxWhenTheScriptLeavesTheFormOpen) {
  ui.SetModalScript([this](Form& running) {
    EXPECT_EQ(&running, &form);
    EXPECT_TRUE(form.IsShown());
    // The entry falls between "Activate" and "Unload", proving that the script runs on an active
    // form and that the unload comes from the run itself.
    form.log.push_back("script");
  });
  form.ShowModal();
  EXPECT_EQ(form.log, (Log{"Load", "Activate", "script", "Unload"}));
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_FALSE(form.IsShown());
  EXPECT_EQ(Kinds(), (std::vector<UiEvent::Kind>{UiEvent::Kind::ModalStart, UiEvent::Kind::ModalEnd}));
  // Calling front() on an empty vector is undefined, so stop here if nothing was recorded.
  ASSERT_FALSE(ui.Events().empty());
  EXPECT_EQ(ui.Events().front().title, "会计期间");
}

TEST_F(HeadlessRun, AScriptThatClosesTheFormUnloadsItOnce) {
  // The click unloads the form inside the script; the run must then notice this and not unload it
  // again.
  ui.SetModalScript([this](Form&) { form.CancelButton()->UserClick(); });
  form.EnsureLoaded();  // already loaded: ShowModal does not load again
  form.ShowModal();
  EXPECT_EQ(form.log, (Log{"Load", "Activate", "Unload"}));
}

TEST_F(HeadlessRun, WithoutAScriptTheFormIsActivatedAndClosed) {
  form.ShowModal();
  EXPECT_EQ(form.log, (Log{"Load", "Activate", "Unload"}));
}

TEST_F(HeadlessRun, MessageBoxesTakeTheQueuedAnswersInOrder) {
  std::vector<std::string> sunk;
  // The sink receives message boxes and notations alike, in the order they were shown.
  ui.SetEventSink([&sunk](const UiEvent& event) { sunk.push_back(event.text); });
  ui.QueueAnswer(MsgAnswer::Yes);
  ui.QueueAnswer(MsgAnswer::No);
  ui.QueueAnswer(MsgAnswer::Ok);
  EXPECT_EQ(Ui().MessageBox("是否保存修改？", "Quorin提示", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::Yes);
  EXPECT_EQ(Ui().MessageBox("第二次", "Quorin提示", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::No);
  EXPECT_EQ(Ui().MessageBox("会计期间修改成功！", "Quorin提示", MsgButtons::Ok, MsgIcon::Information), MsgAnswer::Ok);
  Ui().ShowNotation("Quorin提示", "拒绝");
  // Three answers for three boxes: the notation consumed none.
  EXPECT_EQ(ui.PendingAnswers(), 0u);

  std::vector<UiEvent> boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "是否保存修改？");
  EXPECT_EQ(boxes[0].title, "Quorin提示");
  EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
  EXPECT_EQ(boxes[1].answer, MsgAnswer::No);
  EXPECT_EQ(boxes[2].icon, MsgIcon::Information);
  ASSERT_EQ(ui.Notations().size(), 1u);
  EXPECT_EQ(ui.Notations()[0].text, "拒绝");
  EXPECT_EQ(sunk, (std::vector<std::string>{"是否保存修改？", "第二次", "会计期间修改成功！", "拒绝"}));
  EXPECT_TRUE(ui.Unanswered().empty());
}

TEST_F(HeadlessRun, AnUnansweredOrMisfitBoxFailsLoudly) {
  struct Row {
    std::string name;
    std::vector<MsgAnswer> queued;
    MsgButtons buttons;
  };
  const std::vector<Row> rows = {
      {"no answer queued", {}, MsgButtons::YesNo},
      {"Yes for an OK box", {MsgAnswer::Yes}, MsgButtons::Ok},
      {"OK for a Yes/No box", {MsgAnswer::Ok}, MsgButtons::YesNo},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh backend per row keeps a leftover answer from reaching the next case.
    HeadlessUi local;
    for (MsgAnswer answer : row.queued) local.QueueAnswer(answer);
    EXPECT_THROW(local.MessageBox(row.name, "Quorin提示", row.buttons, MsgIcon::Warning), UnansweredMessageBox);
    EXPECT_EQ(local.Unanswered(), std::vector<std::string>{row.name});
    // A box that could not be answered is listed as unanswered, not among the message boxes.
    EXPECT_TRUE(local.MessageBoxes().empty());
  }
}

TEST_F(HeadlessRun, AnUnansweredBoxInTheScriptEndsTheRunAndClosesTheForm) {
  ui.SetModalScript([this](Form&) {
    form.log.push_back("asking");
    Ui().MessageBox("是否保存修改？", "Quorin提示", MsgButtons::YesNo, MsgIcon::Question);
    form.log.push_back("answered");
  });
  // The exception leaves ShowModal only after the form has been unloaded and the end of the modal
  // run recorded. "answered" is missing from the log because the script stopped at the box.
  EXPECT_THROW(form.ShowModal(), UnansweredMessageBox);
  EXPECT_EQ(form.log, (Log{"Load", "Activate", "asking", "Unload"}));
  EXPECT_FALSE(form.IsShown());
  EXPECT_EQ(ui.Unanswered(), std::vector<std::string>{"是否保存修改？"});
  EXPECT_EQ(Kinds(), (std::vector<UiEvent::Kind>{UiEvent::Kind::ModalStart, UiEvent::Kind::ModalEnd}));
}

TEST_F(HeadlessRun, PointerChangesAreReported) {
  form.SetPointer(MousePointer::Hourglass);
  form.SetPointer(MousePointer::Default);
  ASSERT_EQ(ui.Events().size(), 2u);
  EXPECT_EQ(ui.Events()[0].kind, UiEvent::Kind::Pointer);
  EXPECT_EQ(ui.Events()[0].pointer, MousePointer::Hourglass);
  EXPECT_EQ(ui.Events()[1].pointer, MousePointer::Default);
  EXPECT_EQ(form.Pointer(), MousePointer::Default);
}

TEST(UiBackendChoice, DefaultRefusesEveryBoxAndScopesRestore) {
  HeadlessUi first;
  HeadlessUi second;
  {
    ScopedUi outer(first);
    {
      ScopedUi inner(second);
      EXPECT_EQ(&Ui(), &second);
    }
    EXPECT_EQ(&Ui(), &first);
  }
  // With both scopes gone, Ui() returns a built-in backend, which throws for a box instead of
  // inventing an answer.
  UiBackend& fallback = Ui();
  EXPECT_NE(&fallback, &first);
  EXPECT_THROW(fallback.MessageBox("x", "Quorin提示", MsgButtons::Ok, MsgIcon::Warning), UnansweredMessageBox);
  SetUi(&first);
  EXPECT_EQ(&Ui(), &first);
  // Passing null restores the fallback. Without it, Ui() would keep referring to a local object
  // after the test ends.
  SetUi(nullptr);
  EXPECT_EQ(&Ui(), &fallback);
  // A twip is 1/1440 inch, so 15 per pixel corresponds to 96 pixels per inch.
  EXPECT_EQ(fallback.TwipsPerPixelX(), 15.0);
}

}  // namespace
}  // namespace ostrel::platform
