// The front end over a small form of platform controls: a person's clicks and
// keys reach the models once, model changes reach the widgets without
// re-entering a handler, the grid's in-place edit raises 257 then 3.
#include "gui/form_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "gui/qt_ui.h"
#include "gui/shown_picture.h"
#include "platform/form.h"
#include "platform/headless_ui.h"
#include "platform/period_grid.h"

namespace ostrel::gui {
namespace {

using ::testing::ElementsAre;

class SmallForm : public platform::Form {
 public:
  SmallForm() : Form("frmSmall") {
    SetCaption("会计期间");
    SetClientSize(7575, 6075);
    chkMonth.SetCaption("自然年度会计期间");
    chkMonth.SetPlace({2880, 720, 1935, 255});
    qr.SetPlace({2880, 1080, 4575, 4335});
    cmdOK.SetCaption("确认(&O)");
    cmdOK.SetDefault(true);
    cmdOK.SetPlace({5160, 5640, 1095, 315});
    cmdCancel.SetCaption("关闭(&C)");
    cmdCancel.SetCancel(true);
    cmdCancel.SetPlace({6360, 5640, 1095, 315});
    AddControl(chkMonth);
    AddControl(qr);
    AddControl(cmdOK);
    AddControl(cmdCancel);
    qr.SetRowCount(4);
    qr.Cell(1, 1).SetCellText("会计期间");
    qr.Cell(1, 2).SetCellText("开始时间");
    for (int row = 2; row <= 4; ++row) {
      qr.Cell(row, 1).SetCellText(int64_t{row - 1});
      qr.Cell(row, 2).SetCellText("2009-0" + std::to_string(row - 1) + "-01");
    }
    chkMonth.Click = [this] { ++checkClicks; };
    cmdOK.Click = [this] { ++okClicks; };
    cmdCancel.Click = [this] {
      ++cancelClicks;
      if (platform::Ui().MessageBox("是否保存修改？", "Quorin提示", platform::MsgButtons::YesNo,
                                    platform::MsgIcon::Question) == platform::MsgAnswer::Yes) {
        ++okClicks;
      }
      Unload();
    };
    qr.CellEvent = [this](int32_t code, int32_t row, int32_t col, int32_t source) {
      cellEvents.push_back(code);
      EXPECT_EQ(source, platform::kSourceUser);
      if (code == platform::kCellEditEnd) {
        // A cascade of the sort the dialog runs: later rows follow the day.
        const std::string day = qr.Editor().EditText().substr(8, 2);
        for (int r = row + 1; r <= qr.RowCount(); ++r) {
          qr.Cell(r, col).SetCellText("2009-0" + std::to_string(r - 1) + "-" + day);
        }
      }
    };
  }
  using Form::AddControl;

  platform::CheckBox chkMonth{"chkMonth"};
  platform::PeriodGrid qr{"qr"};
  platform::CommandButton cmdOK{"cmdOK"};
  platform::CommandButton cmdCancel{"cmdCancel"};
  int checkClicks = 0;
  int okClicks = 0;
  int cancelClicks = 0;
  std::vector<int32_t> cellEvents;
};

template <class W>
W* Find(FormView& view, const char* name) {
  return view.findChild<W*>(name);
}

TEST(FormView, PersonsClickOnTheCheckBoxRunsTheHandlerOnce) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  auto* box = Find<QCheckBox>(view, "chkMonth");
  ASSERT_NE(box, nullptr);

  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(form.checkClicks, 1);
  EXPECT_EQ(form.chkMonth.Value(), 1);
  EXPECT_TRUE(box->isChecked());

  form.chkMonth.SetEnabled(false);
  EXPECT_FALSE(box->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_EQ(form.checkClicks, 1);
}

TEST(FormView, ModelChangesReachTheWidgetsWithoutReenteringHandlers) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  auto* box = Find<QCheckBox>(view, "chkMonth");
  auto* table = Find<QTableWidget>(view, "qr");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(table, nullptr);

  form.chkMonth.SetValue(1);  // code runs the handler itself, once
  EXPECT_EQ(form.checkClicks, 1);
  EXPECT_TRUE(box->isChecked());
  form.chkMonth.SetCaption("Calendar periods");
  EXPECT_EQ(box->text(), "Calendar periods");

  form.qr.Cell(3, 2).SetCellText("2009-02-20");
  form.qr.Cell(4, 2).SetCellLocked(true);
  EXPECT_EQ(table->item(1, 1)->text(), "2009-02-20");
  EXPECT_FALSE(table->item(2, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable) << "column 1 is never editable";
  EXPECT_TRUE(table->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "开始时间");
  EXPECT_TRUE(form.cellEvents.empty());
  EXPECT_EQ(form.checkClicks, 1);

  // Geometry in twips at 15 twips per pixel.
  EXPECT_EQ(view.size(), QSize(505, 405));
  EXPECT_EQ(table->geometry(), QRect(192, 72, 305, 289));
}

TEST(FormView, TypingADateIntoACellAndPressingEnterRunsTheCascade) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  auto* table = Find<QTableWidget>(view, "qr");
  ASSERT_NE(table, nullptr);

  table->setFocus();
  table->setCurrentCell(1, 1);  // period 2's start date
  table->editItem(table->item(1, 1));
  auto* editor = table->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "2009-02-01");
  EXPECT_THAT(form.cellEvents, ElementsAre(platform::kCellEditStart));
  editor->selectAll();
  QTest::keyClicks(editor, "2009-02-15");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits from the event loop

  EXPECT_THAT(form.cellEvents, ElementsAre(platform::kCellEditStart, platform::kCellEditEnd));
  EXPECT_EQ(form.qr.Cell(3, 2).CellText(), "2009-02-15");
  EXPECT_EQ(form.qr.Cell(4, 2).CellText(), "2009-03-15");
  EXPECT_EQ(table->item(2, 1)->text(), "2009-03-15");
  EXPECT_FALSE(form.qr.IsEditing());
  EXPECT_EQ(form.okClicks, 0) << "the editor takes Enter for itself";

  // Column 1 and a locked cell open no editor and raise nothing.
  form.qr.Cell(2, 2).SetCellLocked(true);
  table->editItem(table->item(0, 0));
  table->editItem(table->item(0, 1));
  EXPECT_EQ(form.cellEvents.size(), 2u);
}

TEST(FormView, EnterPressesOkAndEscClosesAskingAboutChanges) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  auto* box = Find<QCheckBox>(view, "chkMonth");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(form.okClicks, 1);

  // Esc: the Close handler asks; the question is answered by pressing Yes.
  QtUi ui("chs");
  platform::ScopedUi scoped(ui);
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
      if (button->text() == "是(&Y)") button->click();
    }
  });
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(form.cancelClicks, 1);
  EXPECT_EQ(form.okClicks, 2);
  EXPECT_FALSE(form.IsLoaded());
}

TEST(FormView, TheCloseBoxUnloadsWithoutAsking) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  view.close();
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.cancelClicks, 0);
}

TEST(QtUi, ButtonTextsFollowTheHostLanguage) {
  EXPECT_STREQ(ButtonTextsFor("en").yes, "&Yes");
  EXPECT_STREQ(ButtonTextsFor("cht").ok, "確定");
  EXPECT_STREQ(ButtonTextsFor("chs").ok, "确定");
}

// Counts the moves and resizes a widget goes through.
class GeometrySpy : public QObject {
 public:
  explicit GeometrySpy(QWidget& widget) { widget.installEventFilter(this); }
  int changes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) ++changes;
    return false;
  }
};

// A label that sizes itself to its caption is mirrored without being put
// back to the design's size first: a mirror with nothing changed leaves it
// alone (no repaint of it and of what lies under it), a new caption resizes
// it once.
TEST(FormView, AnAutoSizedLabelChangesSizeOnlyWhenItsCaptionDoes) {
  SmallForm form;
  platform::Label label{"lblYear"};
  label.SetCaption("启用会计年度：");
  label.SetPlace({120, 120, 2400, 255});
  label.SetAutoSize(true);
  form.AddControl(label);
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  auto* widget = Find<QLabel>(view, "lblYear");
  ASSERT_NE(widget, nullptr);
  ASSERT_EQ(widget->size(), widget->sizeHint());
  ASSERT_NE(widget->width(), 160) << "the caption is narrower than the design's place";

  const GeometrySpy spy(*widget);
  view.MirrorAll();
  EXPECT_EQ(spy.changes, 0);

  label.SetCaption("启用会计年度和期间：");
  EXPECT_EQ(spy.changes, 1);
  EXPECT_EQ(widget->size(), widget->sizeHint());
  EXPECT_EQ(widget->pos(), QPoint(8, 8));
}

// The screenshot is what the window shows, a change the window has not
// painted yet included: the same pixels as painting the form afresh.
TEST(ShownPicture, IsTheFormAsPaintedWithTheLatestChange) {
  SmallForm form;
  form.EnsureLoaded();
  FormView view(form, 15.0, 15.0, "chs");
  view.show();
  QApplication::processEvents();
  const QImage before = view.grab().toImage().convertToFormat(QImage::Format_RGB32);

  form.chkMonth.SetCaption("Calendar periods");  // mirrored at once, painted later
  const QImage shown = ShownPicture(view).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(505, 405));
  EXPECT_TRUE(shown == painted);
  EXPECT_FALSE(shown == before) << "the new caption is in the picture";
}

}  // namespace
}  // namespace ostrel::gui
