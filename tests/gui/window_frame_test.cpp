// The window of a form: the frame its properties ask for, its place when
// shown and its icon; the real dialog's window as its design gives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "fiscal_view_fixture.h"
#include "gui/form_view.h"
#include "gui/node_pictures.h"
#include "gui/qt_ui.h"
#include "gui/window_icons.h"
#include "platform/form.h"

namespace ostrel::gui::testing {
namespace {

using platform::FormBorderStyle;
using platform::FormStartUpPosition;

// Keeps the platform form's defaults apart from caption and client size, so each test changes only
// the property it is about. The size is in twips; the views here are built with 15 twips per
// pixel.
class PlainForm : public platform::Form {
 public:
  PlainForm() : Form("frmPlain") {
    SetCaption("plain");
    SetClientSize(4500, 3000);  // 300 x 200 pixels
  }
};

// The part of the primary screen left free by panels and task bars. Its origin need not be (0, 0),
// so positions below are counted from its edges.
QRect ScreenArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// Equal limits leave no room to resize. An unconstrained widget has a minimum far below its
// maximum, so the two differ.
bool FixedSize(const QWidget& widget) {
  return widget.minimumSize() == widget.maximumSize();
}

TEST(WindowFrame, TheFormsPropertiesDecideTheButtonsAndWhetherTheSizeIsFixed) {
  struct Row {
    const char* name;
    FormBorderStyle border;
    bool minButton;
    bool maxButton;
    bool fixed;
  };
  const Row rows[] = {
      {"a plain form's defaults", FormBorderStyle::Sizable, true, true, false},
      {"fixed single, no buttons", FormBorderStyle::FixedSingle, false, false, true},
      {"fixed dialog, minimize only", FormBorderStyle::FixedDialog, true, false, true},
      {"sizable, maximize only", FormBorderStyle::Sizable, false, true, false},
  };
  {
    // The first row sets these values explicitly, so only this block shows that an untouched form
    // already has them.
    PlainForm defaults;
    EXPECT_EQ(defaults.BorderStyle(), FormBorderStyle::Sizable);
    EXPECT_TRUE(defaults.MinButton());
    EXPECT_TRUE(defaults.MaxButton());
    EXPECT_EQ(defaults.StartUpPosition(), FormStartUpPosition::WindowsDefault);
    EXPECT_EQ(defaults.IconKey(), "");
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlainForm form;
    form.SetBorderStyle(row.border);
    form.SetMinButton(row.minButton);
    form.SetMaxButton(row.maxButton);
    form.EnsureLoaded();
    FormView view(form, 15.0, 15.0, "chs");
    view.show();
    const Qt::WindowFlags flags = view.windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), row.minButton);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), row.maxButton);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(FixedSize(view), row.fixed);
    // QWidget::size() leaves out the window frame, so one expectation serves every border style:
    // 4500 / 15 by 3000 / 15.
    EXPECT_EQ(view.size(), QSize(300, 200));
    EXPECT_TRUE(view.windowIcon().isNull()) << "no icon key, no icon of its own";
  }
}

TEST(WindowFrame, ASizableWindowKeepsThePersonsSizeAFixedOneFollowsTheModel) {
  PlainForm sizable;
  sizable.EnsureLoaded();
  FormView resizable(sizable, 15.0, 15.0, "chs");
  resizable.show();
  resizable.resize(420, 330);  // the person drags the border
  // A caption change also reaches the view, and must not pull the window back to the form's 300 x
  // 200.
  sizable.SetCaption("renamed");
  EXPECT_EQ(resizable.size(), QSize(420, 330));
  // A new size from the model does win over the dragged one: 6000 / 15 = 400 and 4500 / 15 = 300
  // replace 420 x 330.
  sizable.SetClientSize(6000, 4500);
  EXPECT_EQ(resizable.size(), QSize(400, 300));

  PlainForm fixed;
  fixed.SetBorderStyle(FormBorderStyle::FixedSingle);
  fixed.EnsureLoaded();
  FormView fixedView(fixed, 15.0, 15.0, "chs");
  fixedView.show();
  fixed.SetClientSize(6000, 4500);
  EXPECT_EQ(fixedView.size(), QSize(400, 300));
  // Both limits have to move with the model's size; left at 300 x 200 they would hold the window
  // there.
  EXPECT_TRUE(FixedSize(fixedView));

  // A border changed while shown: the window stays shown with the new frame.
  fixed.SetBorderStyle(FormBorderStyle::Sizable);
  // Qt hides a widget when its window flags change, so a view that swaps its frame has to show
  // itself again.
  EXPECT_TRUE(fixedView.isVisible());
  EXPECT_FALSE(FixedSize(fixedView));
}

TEST(WindowFrame, ShownCentredOnTheOwnerOrTheScreenAndNeverOffTheScreen) {
  const QRect area = ScreenArea();
  struct Row {
    const char* name;
    FormStartUpPosition position;
    bool withOwner;
    QRect owner;
    QPoint centre;  // expected centre of the window; (0, 0): against the screen's lower right corner
  };
  const QRect inside(area.left() + 20, area.top() + 10, 500, 400);
  // The owner starts 100 pixels before the right edge and is 400 wide, so its centre lies about 99
  // pixels beyond that edge, and about 69 below the bottom one. A window centred there would leave
  // the screen on both sides and has to be pushed back into the corner.
  const QRect pastTheEdge(area.right() - 100, area.bottom() - 80, 400, 300);
  const Row rows[] = {
      {"centre of the owner", FormStartUpPosition::CenterOwner, true, inside, inside.center()},
      {"no owner: centre of the screen", FormStartUpPosition::CenterOwner, false, {}, area.center()},
      {"centre screen although owned", FormStartUpPosition::CenterScreen, true, inside, area.center()},
      {"owner past the edge: kept on the screen", FormStartUpPosition::CenterOwner, true, pastTheEdge, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Declared before the view, so it is destroyed after it. In the other order the owner would
    // delete its child, which lives on the stack.
    QWidget owner;
    if (row.withOwner) {
      owner.setGeometry(row.owner);
      owner.show();
    }
    PlainForm form;
    form.SetStartUpPosition(row.position);
    form.EnsureLoaded();
    FormView view(form, 15.0, 15.0, "chs", row.withOwner ? &owner : nullptr);
    view.show();
    const QRect frame = view.frameGeometry();
    // QPoint::isNull() is true for (0, 0), which marks the row without an expected centre.
    if (row.centre.isNull()) {
      EXPECT_EQ(frame.bottomRight(), area.bottomRight());
    } else {
      // Two pixels of slack in total, because halving odd sizes in whole pixels rounds.
      EXPECT_LE((frame.center() - row.centre).manhattanLength(), 2) << frame.center().x() << "," << frame.center().y();
    }
    EXPECT_TRUE(area.contains(frame));
  }
}

TEST_F(FiscalViewTest, TheDialogsWindowIsFixedWithACloseBoxOnlyCentredOnItsOwnerWithItsOwnIcon) {
  const QRect area = ScreenArea();
  QWidget& shownOwner = MakeOwner(QRect(area.left() + 30, area.top() + 20, 700, 500));
  Open(&shownOwner);

  EXPECT_EQ(view->windowTitle().toStdString(), "会计期间");
  const Qt::WindowFlags flags = view->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(view->size(), QSize(505, 405)) << "7575 x 6075 twips at 15 twips per pixel";
  EXPECT_TRUE(FixedSize(*view));
  EXPECT_LE((view->frameGeometry().center() - shownOwner.frameGeometry().center()).manhattanLength(), 2);

  const QIcon icon = view->windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Images of different formats compare unequal in Qt, so both sides are converted first;
  // otherwise the check below could pass on format alone.
  const QImage picture = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  for (const char* key : {"All", "Open", "Closed"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(picture, NodePicture(key).toImage().convertToFormat(QImage::Format_ARGB32))
        << "the window's icon is its own, not a node picture";
  }
  EXPECT_FALSE(icon.pixmap(48, 48).isNull());
}

// The modal run of the Qt backend: the window active when the dialog is
// shown owns it, and the person's close box ends the run.
TEST_F(FiscalViewTest, TheBackendsModalRunCentresOnTheActiveWindow) {
  const QRect area = ScreenArea();
  QWidget& active = MakeOwner(QRect(area.left() + 10, area.top() + 10, 640, 520));
  QApplication::setActiveWindow(&active);
  form = std::make_unique<dialog::frmFiscal>();
  form->m_sToParse = set->Context();
  form->m_strConnectString = set->ConnectString();
  ASSERT_TRUE(form->RefreshPeriodDate(0, 0));

  QRect shownAt;
  QWidget* shownOwner = nullptr;
  // Queued before ShowModal() blocks, the timer fires inside the modal loop. Geometry and parent
  // are copied out there, while the view is sure to exist, and are compared after the run.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<FormView*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    shownAt = shown->frameGeometry();
    shownOwner = shown->parentWidget();
    shown->close();
  });
  form->ShowModal();
  // Closing the window has to unload the form as well as end the loop.
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(shownOwner, &active);
  EXPECT_LE((shownAt.center() - active.frameGeometry().center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace ostrel::gui::testing
