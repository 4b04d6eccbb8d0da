// What the window tells a person while it works: the busy pointer during a
// save (also while it waits for another user's), the arrow over the boxes
// answered meanwhile, locked cells and boxes that look locked and say why, a
// tooltip with each period's start, end and length, and the refusal of the
// validation sized to its text, the period it names selected afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "contracts/save_scope.h"
#include "fiscal_view_fixture.h"

namespace ostrel::gui::testing {
namespace {

void UncheckCalendarMonths(FiscalViewTest& test, QCheckBox* box) {
  ASSERT_NE(box, nullptr);
  if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  (void)test;
}

class FeedbackTest : public FiscalViewTest {
 protected:
  void OpenEditable() {
    Open();
    UncheckCalendarMonths(*this, Widget<QCheckBox>("chkMonth"));
  }
};

TEST_F(FeedbackTest, TheBusyPointerShowsWhileASaveWaitsBehindAnotherConnectionsWriteLock) {
  OpenEditable();
  TypeIntoStartDate(3, "2009-03-15");

  auto other = set->Open();
  other->Begin();  // another user's save holds the account set's write lock
  std::atomic<bool> busyWhileWaiting{false};
  std::atomic<bool> released{false};
  std::thread otherUser([&] {
    // The dialog's thread is blocked in the lock wait by now; it changes
    // nothing of Qt's while this thread looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const QCursor* pointer = QGuiApplication::overrideCursor();
    busyWhileWaiting = pointer != nullptr && pointer->shape() == Qt::WaitCursor;
    released = true;
    other->Rollback();
  });
  boxes.Press("确定");
  QTest::mouseClick(Widget<QPushButton>("cmdOK"), Qt::LeftButton);
  otherUser.join();

  EXPECT_TRUE(released);
  EXPECT_TRUE(busyWhileWaiting) << "the window waited for the lock with an arrow";
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, "会计期间修改成功！");
  EXPECT_FALSE(boxes.Seen()[0].busyPointer) << "the notice is answered with the arrow";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is back";
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
}

// Every action that saves, on every engine, while another user's save holds
// the account set: the pointer is busy for the whole wait, and the question
// asked before the save is answered with the arrow.
class BusyWhileSaving : public FiscalViewTest, public ::testing::WithParamInterface<contracts::Engine> {
 protected:
  QToolButton* DownArrowOf(const char* upDown) {
    for (QToolButton* button : Widget<QWidget>(upDown)->findChildren<QToolButton*>()) {
      if (button->arrowType() == Qt::DownArrow) return button;
    }
    ADD_FAILURE() << "no down arrow on " << upDown;
    return nullptr;
  }
};

TEST_P(BusyWhileSaving, EverySaveShowsTheBusyPointerWhileItWaitsForAnotherUsersSave) {
  OSTREL_REQUIRE_ENGINE(GetParam());
  using Clock = std::chrono::steady_clock;
  constexpr auto kBlocked = std::chrono::milliseconds(400);
  struct Row {
    const char* name;
    bool asks;  // "是否保存修改？" comes first
    std::function<void()> act;
  };
  const Row rows[] = {
      {"OK clicked", false, [this] { QTest::mouseClick(Widget<QPushButton>("cmdOK"), Qt::LeftButton); }},
      {"Enter", false, [this] { QTest::keyClick(Tree(), Qt::Key_Return); }},
      {"Close (Esc), Yes", true, [this] { QTest::keyClick(Tree(), Qt::Key_Escape); }},
      {"another year in the tree, Yes", true, [this] { ClickTreeItem("2010a"); }},
      {"the start year stepped down, Yes", true,
       [this] { QTest::mouseClick(DownArrowOf("udCurYear"), Qt::LeftButton); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    set = ostrel::testing::TestAccountSet::Create(GetParam());
    for (int year : {2009, 2010, 2011}) set->AddCalendarYear(year);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "Closed", "0");
    Open();
    UncheckCalendarMonths(*this, Widget<QCheckBox>("chkMonth"));
    TypeIntoStartDate(3, "2009-03-15");

    // The dialog's thread beats while it runs an event loop (a question box
    // included) and stops while it is blocked in the lock wait.
    std::atomic<Clock::rep> lastBeat{Clock::now().time_since_epoch().count()};
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&lastBeat] { lastBeat = Clock::now().time_since_epoch().count(); });
    heartbeat.start();

    // Another user's save: its own connection and transaction, on a thread
    // of its own, held until the dialog's thread has been blocked for a while
    // (or for at most 4 s, short of the lock waits).
    std::atomic<bool> holding{false};
    std::atomic<bool> acting{false};
    std::atomic<bool> blocked{false};
    std::atomic<bool> busyWhileWaiting{false};
    std::thread otherUser([&] {
      auto connection = set->Open();
      contracts::SaveScope save(*connection, set->ConnectString());
      holding = true;
      while (!acting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(4);
      while (Clock::now() < giveUp) {
        const Clock::time_point beat{Clock::duration(lastBeat.load())};
        if (Clock::now() - beat >= kBlocked) {
          blocked = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Blocked, the dialog's thread changes nothing of Qt's while this
      // thread looks.
      if (blocked) {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        busyWhileWaiting = pointer != nullptr && pointer->shape() == Qt::WaitCursor;
      }
    });  // the save rolls back and lets the dialog's through
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (row.asks) boxes.Press(ButtonTextsFor("chs").yes);
    boxes.Press("确定");
    const std::size_t seenBefore = boxes.Seen().size();
    lastBeat = Clock::now().time_since_epoch().count();
    acting = true;
    row.act();
    QApplication::processEvents();
    otherUser.join();
    heartbeat.stop();

    EXPECT_TRUE(blocked) << "the save did not wait for the other one";
    EXPECT_TRUE(busyWhileWaiting) << "the window waited for the lock with an arrow";
    ASSERT_EQ(boxes.Seen().size(), seenBefore + (row.asks ? 2 : 1));
    if (row.asks) {
      EXPECT_FALSE(boxes.Seen()[seenBefore].busyPointer) << "the question is answered with the arrow";
    }
    EXPECT_EQ(boxes.Seen().back().text, "会计期间修改成功！");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is back";
    EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
    view.reset();
    form.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BusyWhileSaving, ::testing::ValuesIn(ostrel::testing::AllEngines()),
                         ostrel::testing::EngineParamName);

// What a person reads when the pointer rests on a widget (in the widget's
// coordinates), "" when no tooltip shows.
std::string ToolTipAt(QWidget* widget, QPoint at) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

std::string CellToolTip(QTableWidget* grid, int period, int column = 1) {
  return ToolTipAt(grid->viewport(), grid->visualRect(grid->model()->index(period - 1, column)).center());
}

TEST_F(FeedbackTest, AStartCellsTooltipGivesThePeriodsStartEndAndDaysAsTheEditsMoveThem) {
  OpenEditable();
  QTableWidget* grid = Grid();
  EXPECT_EQ(CellToolTip(grid, 2), "第2期：2009-02-01 至 2009-02-28，共 28 天");
  EXPECT_EQ(CellToolTip(grid, 2, 0), "第2期：2009-02-01 至 2009-02-28，共 28 天") << "the number's cell says the same";

  TypeIntoStartDate(3, "2009-03-15");
  EXPECT_EQ(CellToolTip(grid, 2), "第2期：2009-02-01 至 2009-03-14，共 42 天") << "period 2 now ends on the 14th";
  EXPECT_EQ(CellToolTip(grid, 12), "第12期：2009-12-15 至 2009-12-31，共 17 天");

  // A year that starts in April runs into the next calendar year.
  TypeIntoStartDate(1, "2009-04-01");
  EXPECT_EQ(CellToolTip(grid, 12), "第12期：2010-03-01 至 2010-03-31，共 31 天");

  // The row being edited says the same over its editor.
  grid->setCurrentCell(3, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ToolTipAt(editor, editor->rect().center()), "第4期：2009-07-01 至 2009-07-31，共 31 天");
  QTest::keyClick(editor, Qt::Key_Escape);
}

// The same through the window system: the pointer moved onto a cell or a box
// and left to rest there until the tooltip shows by itself, also over a
// disabled control (the locked boxes of a closed ledger, a grid disabled by
// calendar months).
TEST_F(FeedbackTest, RestingThePointerShowsTheTooltipAlsoOverDisabledControls) {
  struct Row {
    const char* name;
    const char* closed;
    std::function<void()> arrange;             // after the dialog opened
    std::function<QPoint(QWidget*&)> pointAt;  // the widget and the place in it
    std::string tip;
  };
  const auto startCell = [this](int period) {
    return [this, period](QWidget*& widget) {
      widget = Grid()->viewport();
      return Grid()->visualRect(Grid()->model()->index(period - 1, 1)).center();
    };
  };
  const Row rows[] = {
      {"an edited year's start date", "0",
       [this] {
         UncheckCalendarMonths(*this, Widget<QCheckBox>("chkMonth"));
         TypeIntoStartDate(3, "2009-03-15");
       },
       startCell(2), "第2期：2009-02-01 至 2009-03-14，共 42 天"},
      {"a grid disabled by calendar months", "0", [] {}, startCell(3),
       "第3期：2009-03-01 至 2009-03-31，共 31 天\n自然年度会计期间按月份开始，开始时间不能修改"},
      {"the start year of a closed ledger", "1", [] {},
       [this](QWidget*& widget) {
         widget = Widget<QWidget>("txtCurYear");
         return widget->rect().center();
       },
       "总账已结账，启用会计年度和会计期间不能修改"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    set->SetProfile("GL", "Closed", row.closed);
    Open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));  // tooltips show in the active window only
    row.arrange();
    QWidget* widget = nullptr;
    const QPoint at = row.pointAt(widget);
    QToolTip::hideText();
    QTest::mouseMove(widget, at);
    for (int waited = 0; !QToolTip::isVisible() && waited < 5000; waited += 50) QTest::qWait(50);
    ASSERT_TRUE(QToolTip::isVisible()) << "no tooltip while the pointer rests there";
    EXPECT_EQ(QToolTip::text().toStdString(), row.tip);
    QToolTip::hideText();
    view.reset();
    form.reset();
  }
}

TEST_F(FeedbackTest, TheTooltipsSpeakTheHostLanguage) {
  UseLanguage("en");
  OpenEditable();
  EXPECT_EQ(CellToolTip(Grid(), 2), "Period 2: 2009-02-01 to 2009-02-28, 28 days");
}

TEST_F(FeedbackTest, LockedCellsShowAPadlockAndSayWhyDistinctFromADisabledGrid) {
  struct Row {
    const char* name;
    const char* closed;
    bool gridEnabled;
    const char* why;
  };
  const Row rows[] = {
      {"calendar-month periods", "0", false, "自然年度会计期间按月份开始，开始时间不能修改"},
      {"the ledger is closed", "1", true, "总账已结账，启用年度的会计期间不能修改"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    set->SetProfile("GL", "Closed", row.closed);
    Open();
    QTableWidget* grid = Grid();
    EXPECT_EQ(grid->isEnabled(), row.gridEnabled);
    for (int period = 1; period <= 12; ++period) {
      SCOPED_TRACE(period);
      EXPECT_FALSE(grid->item(period - 1, 1)->icon().isNull()) << "no padlock on a locked start date";
      EXPECT_TRUE(grid->item(period - 1, 0)->icon().isNull());
    }
    EXPECT_EQ(CellToolTip(grid, 3), std::string("第3期：2009-03-01 至 2009-03-31，共 31 天\n") + row.why);
    view.reset();
    form.reset();
  }

  // Unlocked, the start dates carry no padlock and the tooltip no reason.
  set->SetProfile("GL", "Closed", "0");
  OpenEditable();
  EXPECT_TRUE(Grid()->item(2, 1)->icon().isNull());
  EXPECT_EQ(CellToolTip(Grid(), 3), "第3期：2009-03-01 至 2009-03-31，共 31 天");
}

// The darkest ink in a cell as drawn on the screen: text, or a padlock.
int DarkestInk(QTableWidget* grid, int period, int column) {
  const QImage cell = grid->viewport()->grab(grid->visualRect(grid->model()->index(period - 1, column))).toImage();
  int darkest = 255;
  for (int y = 0; y < cell.height(); ++y) {
    for (int x = 0; x < cell.width(); ++x) darkest = std::min(darkest, qGray(cell.pixel(x, y)));
  }
  return darkest;
}

TEST_F(FeedbackTest, ALockedStartDateReadsAsClearlyAsAnEditableOneWhereADisabledGridGreysIt) {
  struct Row {
    const char* name;
    const char* closed;
    bool calendarMonths;  // the grid disabled by the layout
  };
  const Row rows[] = {{"editable", "0", false},
                      {"locked, the ledger closed", "1", true},
                      {"the grid disabled, calendar months", "0", true}};
  int darkest[3] = {};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].name);
    set->SetProfile("GL", "Closed", rows[i].closed);
    Open();
    if (!rows[i].calendarMonths) UncheckCalendarMonths(*this, Widget<QCheckBox>("chkMonth"));
    QApplication::processEvents();
    darkest[i] = DarkestInk(Grid(), 3, 1);
    view.reset();
    form.reset();
  }
  EXPECT_LE(darkest[1], darkest[0] + 16) << "the locked date is drawn in a disabled colour";
  EXPECT_GE(darkest[2], darkest[0] + 48) << "a disabled grid is no longer told apart from a locked cell";
}

TEST_F(FeedbackTest, TheLockedStartYearAndPeriodSayWhy) {
  set->SetProfile("GL", "Closed", "1");
  Open();
  for (const char* name : {"txtCurYear", "udCurYear", "txtCurPeriod", "udCurPeriod"}) {
    SCOPED_TRACE(name);
    QWidget* widget = Widget<QWidget>(name);
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(ToolTipAt(widget, widget->rect().center()), "总账已结账，启用会计年度和会计期间不能修改");
  }
  view.reset();
  form.reset();
  set->SetProfile("GL", "Closed", "0");
  Open();
  EXPECT_EQ(ToolTipAt(Widget<QWidget>("txtCurYear"), {5, 5}), "") << "an open ledger locks nothing to explain";
}

// What the refusal box showed, and the grid's current row while it did.
struct SeenRefusal {
  bool shown = false;
  std::string text;
  std::string description;  // what a screen reader reads as it opens
  bool hasIcon = false;
  QSize size;
  QSize textNeeds;
  int currentRowMeanwhile = -1;
};

TEST_F(FeedbackTest, TheRefusalBoxFitsItsTextHasAnIconAndThenSelectsThePeriodItNames) {
  OpenEditable();
  TypeIntoStartDate(5, "2009-03-15");  // before period 4's start, 2009-04-01
  QTableWidget* grid = Grid();
  grid->setCurrentCell(0, 1);

  SeenRefusal seen;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QDialog*>(window);
      if (box == nullptr || !box->isVisible() || box->objectName() != "notation") continue;
      seen.shown = true;
      auto* text = box->findChild<QLabel*>("notationText");
      auto* icon = box->findChild<QLabel*>("notationIcon");
      seen.text = text != nullptr ? text->text().toStdString() : "";
      seen.description = box->accessibleDescription().toStdString();
      seen.hasIcon = icon != nullptr && !icon->pixmap().isNull();
      seen.size = box->size();
      seen.textNeeds = text != nullptr ? text->sizeHint() : QSize();
      seen.currentRowMeanwhile = grid->currentRow();
      box->accept();
    }
  });
  watcher.start();
  QTest::mouseClick(Widget<QPushButton>("cmdOK"), Qt::LeftButton);
  watcher.stop();

  ASSERT_TRUE(seen.shown) << "no refusal was shown";
  EXPECT_EQ(seen.text, "第5期日期不能早于第4期日期!");
  EXPECT_EQ(seen.description, seen.text);
  EXPECT_TRUE(seen.hasIcon);
  EXPECT_GE(seen.size.width(), seen.textNeeds.width()) << "the text is cut";
  EXPECT_LE(seen.size.width(), seen.textNeeds.width() + 160) << "the box is much wider than its text";
  EXPECT_LE(seen.size.height(), 200) << "a one-line refusal in a tall box";
  EXPECT_EQ(seen.currentRowMeanwhile, 0);
  EXPECT_EQ(grid->currentRow(), 4) << "period 5, which the refusal names, is selected once the box closes";
  EXPECT_EQ(grid->currentColumn(), 1);
  EXPECT_TRUE(form->IsLoaded());
}

}  // namespace
}  // namespace ostrel::gui::testing
