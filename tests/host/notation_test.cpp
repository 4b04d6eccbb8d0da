/*
 * Shows two texts through the registered notation component and reads back from a headless UI what
 * was shown, in order and under which title.
 */
#include "host/notation.h"

#include <gtest/gtest.h>

#include "host/host_components.h"
#include "platform/headless_ui.h"
#include "platform/registry.h"

namespace ostrel::host {
namespace {

TEST(NotationTest, ShowsItsTextUnderTheTitleOnTheUi) {
  platform::ScopedRegistryOverride registry;
  RegisterHostComponents();
  platform::HeadlessUi ui;
  platform::ScopedUi scopedUi(ui);

  auto notation = platform::CreateObject<contracts::INotation>(contracts::kProgIdNotation);
  notation->SetMaxBuf(0);
  notation->SetText("第2期日期不能早于第1期日期!");
  notation->ShowDialog("Quorin提示");
  // The same object is used again, so the second text has to replace the first.
  notation->SetText("second");
  notation->ShowDialog("title 2");

  const auto shown = ui.Notations();
  // Stops the test on a wrong count, because the lines below index both entries.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Quorin提示");
  EXPECT_EQ(shown[0].text, "第2期日期不能早于第1期日期!");
  EXPECT_EQ(shown[1].title, "title 2");
  EXPECT_EQ(shown[1].text, "second");
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_TRUE(ui.Unanswered().empty());
}

}  // namespace
}  // namespace ostrel::host
