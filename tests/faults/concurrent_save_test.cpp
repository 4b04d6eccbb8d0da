// Two saves of one account set at once, in two processes: they never mix (the
// result is one whole save after the other) and none is lost (both saved, or
// the second was told clearly). A save that meets a long transaction of
// another connection on ICBal gives up within the lock timeout, tells the
// person and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "child_process.h"
#include "contracts/dialect.h"
#include "contracts/save_scope.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "dialog_fixture.h"
#include "snapshot.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr const char* kBusyText = "该账套正由其他用户保存，请稍后再试。";

std::string March(int day) {
  char date[16];
  std::snprintf(date, sizeof date, "2008-03-%02d", day);
  return date;
}

class ConcurrentSaveTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    set->AddCalendarYear(2008);
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2008");
    set->AddBalanceRows(2009, 2000);
  }

  std::string Stored(const std::string& sql, const platform::Variant& value) {
    auto records = set->Open()->Query(sql, {value});
    return records->Eof() ? "<none>" : records->Field(0).ToText();
  }
};

TEST_P(ConcurrentSaveTest, TwoSavesAtOnceNeverMixAndNoneIsLost) {
  constexpr int kPairs = 6;
  int mixed = 0;
  int lost = 0;
  int bothSaved = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    set->SetProfile("GL", "StartPeriod", "1");
    const std::string dateA = March(2 + 2 * pair);
    const std::string dateB = March(3 + 2 * pair);
    // A types a date; B types another and also moves the start period, so a
    // mixture of the two (one's periods with the other's profile) shows.
    ChildProcess a(SaverArgs(set->Context(), set->ConnectString(), 4, dateA, 0));
    ChildProcess b(SaverArgs(set->Context(), set->ConnectString(), 4, dateB, 1));
    const int codeA = a.Wait();
    const int codeB = b.Wait();
    for (const auto* child : {&a, &b}) {
      const int code = child == &a ? codeA : codeB;
      if (code == 0) continue;
      if (code == 3 && child->Output().find(kBusyText) != std::string::npos) continue;
      ++lost;
      ADD_FAILURE() << "a save was neither done nor refused clearly: " << child->Output();
    }
    if (codeA == 0 && codeB == 0) ++bothSaved;

    const std::string start = Stored(
        "SELECT FStartDate FROM t_PeriodDate WHERE FYear = 2008 AND FPeriod = ?", 3);
    const std::string period = Stored("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = ?",
                                      "StartPeriod");
    // Whichever save committed last decides the state, with the start period
    // that save itself wrote (a save that opened after the other had finished
    // starts from the other's period).
    const bool isA = start.rfind(dateA, 0) == 0 && a.Output().find("saved period=" + period + "\n") == 0;
    const bool isB = start.rfind(dateB, 0) == 0 && b.Output().find("saved period=" + period + "\n") == 0;
    if (!(isA && codeA == 0) && !(isB && codeB == 0)) {
      ++mixed;
      ADD_FAILURE() << "mixed: start " << start << ", start period " << period << "; A " << a.Output() << "B "
                    << b.Output();
    }
    for (const auto& problem : CheckInvariants(*set->Open(), 12)) ADD_FAILURE() << problem;
  }
  const std::string report = std::to_string(kPairs) + " concurrent pairs, " + std::to_string(mixed) + " mixed, " +
                             std::to_string(lost) + " lost";
  std::cout << "[ faults ] " << EngineName(GetParam()) << " " << report << " (" << bothSaved
            << " pairs both saved)" << std::endl;
  RecordProperty("concurrent", report);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(lost, 0);
}

// Another connection holds a transaction on ICBal for longer than the save
// may wait.
TEST_P(ConcurrentSaveTest, LongTransactionOnTheBalanceTableEndsTheSaveWithAMessage) {
  contracts::SetSaveLockTimeoutMs(1500);
  set->SetProfile("GL", "StartPeriod", "1");
  ASSERT_TRUE(Open());
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  ASSERT_TRUE(EditCell(4, March(20)));
  {
    // A check column on another formula, so that the save has to rebuild it.
    auto connection = set->Open();
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 1000));
  }
  const AccountSnapshot before = TakeSnapshot(*set->Open());

  auto holder = set->Open();
  holder->Begin();
  if (GetParam() == Engine::SQLite) {
    holder->Execute("UPDATE ICBal SET FAccountID = FAccountID WHERE FAccountID = ?", {1});
  } else {
    holder->Query("SELECT COUNT(*) FROM ICBal");
  }
  AnswerOk();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ClickOK());
  const auto waited = std::chrono::steady_clock::now() - started;
  holder->Rollback();
  contracts::SetSaveLockTimeoutMs(10000);

  EXPECT_TRUE(form->IsLoaded());
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), kBusyText);
  // SQLite waits for its busy timeout of 5 s, PostgreSQL for the lock timeout.
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_EQ(TakeSnapshot(*set->Open()), before);
  EXPECT_FALSE(form->m_bSaveSet);
}

// A wait that runs out outside a save (opening the account set while the year
// tree is rebuilt) gives the same busy message, in the person's language,
// never the engine's "database is locked".
TEST_P(ConcurrentSaveTest, AWaitOnAStartYearStepTellsTheBusyMessageInThePersonsLanguage) {
  if (GetParam() != Engine::SQLite) GTEST_SKIP() << "PostgreSQL readers never wait on a writer";
  host::SetHostLanguage("en");
  localisation::ResetForTests();
  ASSERT_TRUE(Open());
  auto holder = set->Open();
  holder->Execute("BEGIN EXCLUSIVE");  // readers wait too
  AnswerOk();
  SpinYear(1);
  holder->Rollback();

  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "This account set is being saved by another user. Please try again later.");
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentSaveTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
