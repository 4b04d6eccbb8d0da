// The gate as a person meets it: a save whose writes would break a rule the
// account set kept (here a profile writer that stores a wrong PeriodCount) is
// refused through the notation dialog like a validation refusal, nothing of
// it stays, not even a journal entry, and the dialog keeps the person's
// edits; and the duplicate profile rows an account set made without a key may
// hold are read alike by the dialog and the checker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contracts/account_set_reader.h"
#include "contracts/journal_table.h"
#include "dialog_fixture.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "saving_fakes.h"

namespace ostrel::testing {
namespace {

// The real profile writer, except that GL's PeriodCount is stored as 13
// while `wrong` is set.
class MiscountingProfile final : public contracts::ISystemProfile {
 public:
  explicit MiscountingProfile(std::shared_ptr<bool> wrong) : m_wrong(std::move(wrong)) {}
  platform::Variant Setprofile(std::string& context, const std::string& category, const std::string& key,
                               const platform::Variant& value, bool flag) override {
    const bool miscount = *m_wrong && category == "GL" && key == "PeriodCount";
    return host::SystemProfile().Setprofile(context, category, key, miscount ? platform::Variant("13") : value, flag);
  }
  std::string GetProfile(const std::string& context, const std::string& category, const std::string& key) override {
    return host::SystemProfile().GetProfile(context, category, key);
  }

 private:
  std::shared_ptr<bool> m_wrong;
};

class GateTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    if (!StartOnTwoCalendarYears("2009")) return;
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 4);
  }
};

TEST_P(GateTest, ASaveThatWouldBreakARuleIsRefusedAndTheEditsStay) {
  struct Case {
    const char* language;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"chs",
       "本次修改未保存：保存后的会计期间将违反规则 3。2009年：会计期间数 PeriodCount 为 13，但启用年度存有 12 "
       "个会计期间。请改正后再保存。"},
      {"en",
       "The changes were not saved: after the save the accounting periods would break rule 3, at year 2009: "
       "PeriodCount is 13 but 12 periods are stored for the start year. Correct them, then save again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Start(GetParam());
    set->AddCalendarYears({2008, 2009});
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 4);
    host::SetHostLanguage(c.language);
    localisation::ResetForTests();
    ui.ClearEvents();

    RecordingHost host;
    auto wrong = std::make_shared<bool>(true);
    platform::ScopedRegistryOverride profile;
    profile.Register(contracts::kProgIdSystemProfile, [wrong] { return std::make_shared<MiscountingProfile>(wrong); });

    ASSERT_TRUE(Open());
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
    ASSERT_TRUE(EditCell(4, "2009-03-15"));
    ASSERT_TRUE(ClickOK());

    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ASSERT_EQ(host.journal->notations.size(), 1u);
    EXPECT_EQ(host.journal->notations[0].text, c.refusal);
    EXPECT_TRUE(ui.MessageBoxes().empty());  // no success notice
    EXPECT_EQ(GridDates()[2], "2009-03-15");
    EXPECT_EQ(StoredStarts(2009)[2], "2009-03-01");
    EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "<none>");
    EXPECT_TRUE(contracts::ReadJournal(*set->Open()).empty());

    // The same edits save once the writer stores what it is given.
    *wrong = false;
    AnswerOk();  // the success notice
    ASSERT_TRUE(ClickOK());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_TRUE(form->m_bSaveSet);
    EXPECT_EQ(StoredStarts(2009)[2], "2009-03-15");
    EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "12");
    EXPECT_EQ(contracts::ReadJournal(*set->Open()).size(), 1u);
    ExpectInvariantsHold();
  }
}

// An account set whose profile table has no key may hold one entry twice;
// the dialog shows the row the checker judges.
TEST_P(GateTest, DuplicateProfileRowsAreReadAlikeByTheDialogAndTheChecker) {
  {
    auto connection = set->Open();
    connection->Execute("DROP TABLE t_SystemProfile");
    connection->Execute(
        "CREATE TABLE t_SystemProfile (FCategory TEXT NOT NULL, FKey TEXT NOT NULL, FValue TEXT, FReadonly INTEGER "
        "NOT NULL DEFAULT 0)");
    for (const char* year : {"2009", "2008"}) {
      connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartYear', ?)",
                          {std::string(year)});
    }
    // A Null first: no value, though a later duplicate has one.
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartPeriod', NULL)");
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'StartPeriod', '5')");
  }
  SkipInvariantsAtEnd();  // the account set has no ledger entries to judge
  ASSERT_TRUE(Open());
  const periods::AccountSetState full = contracts::ReadAccountSetState(*set->Open());
  const periods::AccountSetState bounded = contracts::ReadAccountSetState(*set->Open(), {2009});
  EXPECT_EQ(form->txtCurYear.Text(), "2009");
  EXPECT_EQ(full.ledger.startYear, "2009");
  EXPECT_EQ(bounded.ledger.startYear, "2009");
  EXPECT_EQ(form->GetProfile("GL", "StartPeriod"), "");
  EXPECT_EQ(full.ledger.startPeriod, std::nullopt);
  EXPECT_EQ(bounded.ledger.startPeriod, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Engines, GateTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
