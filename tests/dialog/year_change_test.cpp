// A change of the year shown, by a node click or a start-year step, after Yes
// to the unsaved-changes question: the save comes first, and a save that is
// refused or fails cancels the change, leaving the year shown, its edits, the
// tree and the start year as they were. A step lays the new year out from
// what the save stored.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contracts/save_scope.h"
#include "contracts/wait_limits.h"
#include "dialog_fixture.h"
#include "host/period_updater.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace ostrel::testing {
namespace {

constexpr const char* kQuestion = "是否保存修改？";

// Another dialog's save of the account set, holding its locks on a thread of
// its own until the object goes.
class SaveElsewhere {
 public:
  explicit SaveElsewhere(const TestAccountSet& set) {
    m_thread = std::thread([this, &set] {
      auto connection = set.Open();
      contracts::SaveScope scope(*connection, set.ConnectString());
      std::unique_lock lock(m_mutex);
      m_holding = true;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_leave; });
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_holding; });
  }
  ~SaveElsewhere() {
    {
      std::lock_guard lock(m_mutex);
      m_leave = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  SaveElsewhere(const SaveElsewhere&) = delete;
  SaveElsewhere& operator=(const SaveElsewhere&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false;
  bool m_leave = false;
  std::thread m_thread;
};

// The real updater, except that AddDate fails as a lock held elsewhere does.
struct UpdaterThatCannotAdd : contracts::IPeriodUpdater {
  void ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) override {
    host::PeriodUpdater().ModifyPeriodDate(connectString, year, periodDates);
  }
  void AddDate(std::string&, int32_t&) override {
    throw platform::Error(contracts::kErrLockTimeout, "database is locked", "Calvex.clsUpdate");
  }
};

class YearChangeTest : public DialogEngineTest {
 protected:
  // Every text the person was shown, in order: message boxes and the
  // notation dialog that shows a save's refusal.
  std::vector<std::string> Told() const {
    std::vector<std::string> texts;
    for (const platform::UiEvent& event : ui.Events()) {
      if (event.kind == platform::UiEvent::Kind::MessageBox || event.kind == platform::UiEvent::Kind::Notation) {
        texts.push_back(event.text);
      }
    }
    return texts;
  }

  void TearDown() override {
    contracts::SetSaveLockTimeoutMs(10000);
    contracts::SetConnectionLockTimeoutMs(10000);
    DialogEngineTest::TearDown();
  }
};

// 2008 to 2010 from 10 January, the ledger starting in 2009: the tree lists
// 2009 and 2010, and 2009 is shown with an edit typed; then a click on 2010
// or on the root, or a step up to 2010, Yes, and the save meets each kind of
// refusal.
TEST_P(YearChangeTest, ARefusedSaveCancelsTheYearChange) {
  struct Refusal {
    const char* name;
    int row;
    const char* typed;
    std::function<std::unique_ptr<SaveElsewhere>()> before;  // what happens after the edit, before the change
    std::string told;                                        // the refusal's text, or the start of it
    bool inABox;  // a failure shown in a message box, not a refusal in the notation dialog
  };
  const std::vector<Refusal> refusals = {
      {"validation", 4, "2009-01-20", nullptr, "第3期日期不能早于第2期日期!", false},
      {"the updater: period 1 before 2008 ends", 2, "2008-12-20", nullptr, "2009年第一期开始时间(2008-12-20)", false},
      {"a save elsewhere holds the account set", 4, "2009-03-25",
       [&] {
         contracts::SetSaveLockTimeoutMs(300);
         return std::make_unique<SaveElsewhere>(*set);
       },
       "该账套正由其他用户保存，请稍后再试。", true},
      {"another user saved 2009 since it was loaded", 4, "2009-03-25",
       [&] {
         set->Open()->ExecuteBatch(
             {{"UPDATE t_PeriodDate SET FEndDate = '2009-06-10 00:00:00' WHERE FYear = 2009 AND FPeriod = 5", {}},
              {"UPDATE t_PeriodDate SET FStartDate = '2009-06-11 00:00:00' WHERE FYear = 2009 AND FPeriod = 6", {}}});
         return nullptr;
       },
       "其他用户已修改了这些会计期间设置，本次修改未保存。请重新打开对话框查看其修改。", false},
  };
  struct Change {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Change> changes = {
      {"node click", [&] { ClickNode("2010a"); }},
      {"root click", [&] { ClickNode("All"); }},
      {"start-year step", [&] { SpinYear(1); }},
  };
  for (const Change& change : changes) {
    for (const Refusal& refusal : refusals) {
      SCOPED_TRACE(std::string(change.name) + ", " + refusal.name);
      Start(GetParam());
      for (const int year : {2008, 2009, 2010}) set->AddYearFromDay(year, 10);
      set->SetProfile("GL", "StartYear", "2009");
      ASSERT_TRUE(Open());
      ASSERT_TRUE(EditCell(refusal.row, refusal.typed));
      const std::vector<std::string> grid = GridDates();
      std::unique_ptr<SaveElsewhere> elsewhere;
      if (refusal.before) elsewhere = refusal.before();
      const std::vector<std::string> stored = StoredStarts(2009);
      const auto& calls = SpyOnUpdater();
      ui.ClearEvents();

      AnswerYes();
      if (refusal.inABox) AnswerOk();
      change.act();
      elsewhere.reset();
      const std::vector<std::string> told = Told();
      ASSERT_EQ(told.size(), 2u);
      EXPECT_EQ(told[0], kQuestion);
      EXPECT_EQ(told[1].substr(0, refusal.told.size()), refusal.told);

      // Nothing changed but the box's text, which is back.
      EXPECT_EQ(form->txtCurYear.Text(), "2009");
      EXPECT_EQ(form->txtCurYear.Tag(), "2009");
      EXPECT_EQ(TreeYears(), (std::vector<std::string>{"2009", "2010"}));
      EXPECT_EQ(SelectedKey(), "2009a");
      EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
      EXPECT_EQ(GridDates(), grid);
      EXPECT_TRUE(form->HasUnsavedDates());
      for (const UpdaterCallRecord& call : calls) EXPECT_NE(call.operation, "AddDate");
      EXPECT_EQ(StoredYears(), (std::vector<int>{2008, 2009, 2010}));
      EXPECT_EQ(StoredStarts(2009), stored);
      EXPECT_EQ(form->GetProfile("GL", "StartYear"), "2009");
      EXPECT_FALSE(form->m_bSaveSet);

      // The layouts still work on 2009: calendar months of 2009, not 2010.
      ASSERT_TRUE(ClickCheck());
      EXPECT_EQ(GridDates().front(), "2009-01-01");
    }
  }
}

// 2009 and 2010 from 10 January, the ledger starting in 2009: period 1 of
// 2009 moved to 5 January, a step down to 2008, Yes. The save stores 2009
// first (under the start year 2009: 2008 has no periods for the ledger's
// entries to describe yet), then 2008 is laid out from it, ending the day
// before 2009 now begins; OK then stores the start year 2008.
TEST_P(YearChangeTest, AStartYearStepSavesFirstThenLaysTheNewYearOut) {
  set->AddYearFromDay(2009, 10);
  set->AddYearFromDay(2010, 10);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(EditCell(2, "2009-01-05"));
  ui.ClearEvents();

  AnswerYes();
  AnswerOk();  // the success notice
  SpinYear(-1);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kQuestion, "会计期间修改成功！"}));
  EXPECT_EQ(StoredStarts(2009)[0], "2009-01-05");
  ASSERT_EQ(StoredYears(), (std::vector<int>{2008, 2009, 2010}));
  EXPECT_EQ(set->StoredEnds(2008).back(), "2009-01-04");
  EXPECT_EQ(form->txtCurYear.Text(), "2008");
  EXPECT_EQ(SelectedKey(), "2008a");
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2009");

  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2008");
  EXPECT_EQ(StoredStarts(2009)[0], "2009-01-05");
}

// A commit deletes the years before the start year it is saved under: the
// save of a step up keeps the start year shown before the step, so 2009's
// edits are stored and 2009 stays; a step down onto a stored year saves under
// the new, earlier year, which keeps both. OK then stores the start year the
// box shows.
TEST_P(YearChangeTest, TheSaveOfAStepNeverDeletesTheYearItSaves) {
  struct Case {
    const char* name;
    const char* startYear;
    const char* shownKey;  // the year whose period 3 is typed
    int steps;
    std::string savedUnder;  // the start year the step's save stores
    std::string boxAfter;
  };
  const std::vector<Case> cases = {
      {"up from 2009, 2009 edited", "2009", "2009a", 1, "2009", "2010"},
      {"down onto the stored 2009, 2010 edited", "2010", "2010a", -1, "2009", "2009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(GetParam());
    for (const int year : {2009, 2010, 2011}) set->AddYearFromDay(year, 10);
    set->SetProfile("GL", "StartYear", c.startYear);
    ASSERT_TRUE(Open());
    ASSERT_EQ(SelectedKey(), c.shownKey);
    const int edited = c.shownKey == std::string("2009a") ? 2009 : 2010;
    ASSERT_TRUE(EditCell(4, std::to_string(edited) + "-03-25"));
    ui.ClearEvents();

    AnswerYes();
    AnswerOk();  // the success notice
    SpinYear(c.steps);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kQuestion, "会计期间修改成功！"}));
    EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2010, 2011}));
    EXPECT_EQ(StoredStarts(edited)[2], std::to_string(edited) + "-03-25");
    EXPECT_EQ(set->StoredProfile("GL", "StartYear"), c.savedUnder);
    EXPECT_EQ(form->txtCurYear.Text(), c.boxAfter);
    EXPECT_EQ(SelectedKey(), c.boxAfter + "a");

    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(set->StoredProfile("GL", "StartYear"), c.boxAfter);
    EXPECT_EQ(StoredStarts(edited)[2], std::to_string(edited) + "-03-25");
  }
}

// The save after Yes went through, then the updater cannot provide the new
// year: the box returns to the year shown, and what was saved stays saved.
TEST_P(YearChangeTest, ProvidingTheYearFailsAfterTheSave) {
  set->AddYearFromDay(2009, 10);
  set->AddYearFromDay(2010, 10);
  set->SetProfile("GL", "StartYear", "2009");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(EditCell(4, "2009-03-25"));
  ui.ClearEvents();

  platform::ScopedRegistryOverride registry;
  registry.Register(contracts::kProgIdPeriodUpdater, [] { return std::make_shared<UpdaterThatCannotAdd>(); });
  AnswerYes();
  AnswerOk();  // the success notice
  AnswerOk();  // the failure
  SpinYear(-1);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{kQuestion, "会计期间修改成功！", "该账套正由其他用户保存，请稍后再试。"}));
  EXPECT_EQ(StoredStarts(2009)[2], "2009-03-25");
  EXPECT_EQ(StoredYears(), (std::vector<int>{2009, 2010}));
  EXPECT_EQ(form->txtCurYear.Text(), "2009");
  EXPECT_EQ(SelectedKey(), "2009a");
  EXPECT_EQ(GridDates()[2], "2009-03-25");
  EXPECT_FALSE(form->HasUnsavedDates());
}

INSTANTIATE_TEST_SUITE_P(Engines, YearChangeTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
