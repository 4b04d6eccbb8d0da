// The index on t_PeriodDate(FPeriod) as an older account set gets it: not
// from opening the dialog, nor from a save that is refused, but inside the
// first save that commits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "dialog_fixture.h"

namespace ostrel::testing {
namespace {

class PeriodIndexSaveTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    if (!StartOnTwoCalendarYears("2009")) return;
    set->SetProfile("GL", "StartPeriod", "1");
    set->Open()->Execute("DROP INDEX idx_perioddate_FPeriod");
  }

  bool HasIndex() const {
    auto connection = set->Open();
    return !connection->Query(connection->GetDialect().PeriodNumberIndexQuery(), {}, 1)->Eof();
  }

  std::vector<std::string> Notations() const {
    std::vector<std::string> texts;
    for (const platform::UiEvent& event : ui.Events()) {
      if (event.kind == platform::UiEvent::Kind::Notation) texts.push_back(event.text);
    }
    return texts;
  }
};

TEST_P(PeriodIndexSaveTest, AnOlderAccountSetGetsItFromItsFirstCommittedSave) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(HasIndex());

  // Calendar months lock the starts; free them.
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  // Refused by validation after the save has begun: nothing of it stays.
  ASSERT_TRUE(EditCell(4, "2009-01-20"));
  ui.ClearEvents();
  ASSERT_TRUE(ClickOK());
  ASSERT_EQ(Notations().size(), 1u);
  EXPECT_EQ(Notations()[0], "第3期日期不能早于第2期日期!");
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_FALSE(HasIndex());

  ASSERT_TRUE(EditCell(4, "2009-03-15"));
  AnswerOk();  // the success notice
  ASSERT_TRUE(ClickOK());
  EXPECT_TRUE(form->m_bSaveSet);
  EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
  EXPECT_TRUE(HasIndex());
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodIndexSaveTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
