// What the window tells a person while it works: the busy pointer during a
// save (also while it waits for another user's), the arrow over the boxes
// answered meanwhile, locked cells and boxes that look locked and say why, a
// tooltip with each period's start, end and length, and the refusal of the
// validation sized to its text, the period it names selected afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <thread>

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

}  // namespace
}  // namespace ostrel::gui::testing
