// The dialog's connection to the PostgreSQL server breaks (the server
// restarted, an administrator ended the session): the next OK or year load
// opens a new connection once instead of failing on the broken one for the
// rest of the dialog's life, and a connection that breaks while COMMIT is
// under way is told as an unknown outcome, never as "not saved".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "contracts/connection_string.h"
#include "contracts/save_scope.h"
#include "dialog_fixture.h"
#include "snapshot.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr const char* kUnknownText = "提交保存时与数据库的连接中断，无法确定是否已保存。请重新打开对话框查看结果。";

// Ends every session on the account set's database and waits until the
// server has let them go. Runs on a connection to the server's own database,
// never on the account set (inside a save that would be the save itself).
bool EndSessionsOf(const std::string& database) {
  auto server = contracts::OpenConnection(std::getenv("OSTREL_TEST_PG"));
  server->Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?", {database});
  for (int i = 0; i < 500; ++i) {
    if (server->Query("SELECT 1 FROM pg_stat_activity WHERE datname = ?", {database})->Eof()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string g_databaseToEnd;
bool g_ended = false;
void EndSessionsWhenCommitting(contracts::SaveStage stage) noexcept {
  if (stage != contracts::SaveStage::Committing || g_databaseToEnd.empty()) return;
  try {
    g_ended = EndSessionsOf(g_databaseToEnd);
  } catch (...) {
  }
  g_databaseToEnd.clear();
}

class ConnectionLossTest : public DialogFixture {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    Start(Engine::PostgreSQL);
    set->AddCalendarYears({2008, 2009});
    set->SetProfile("GL", "StartYear", "2008");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 40);
    database = *contracts::ParseConnectionString(set->ConnectString()).database;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickCheck());
    ASSERT_TRUE(EditCell(4, "2008-03-17"));
  }
  void TearDown() override {
    contracts::SetSaveStageObserver(nullptr);
    DialogFixture::TearDown();
  }
  std::string database;
};

TEST_F(ConnectionLossTest, TheNextOkAfterALostConnectionReconnectsAndSaves) {
  ASSERT_TRUE(EndSessionsOf(database));
  AnswerOk();
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded()) << MessageTexts().back();
  EXPECT_EQ(StoredStarts(2008).at(2), "2008-03-17");
}

// Both ways of changing years: a click on another year loads it on a new
// connection; a step of the start year rebuilds the tree on one.
TEST_F(ConnectionLossTest, AYearChangeAfterALostConnectionReconnects) {
  const struct {
    const char* what;
    std::function<void(ConnectionLossTest&)> change;
    std::size_t yearsListed;  // the tree lists the years from the start year on
  } cases[] = {
      {"another year clicked", [](ConnectionLossTest& t) { ASSERT_TRUE(t.ClickNode("2009a")); }, 2},
      {"the start year stepped", [](ConnectionLossTest& t) { t.SpinYear(1); }, 1},
  };
  bool first = true;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    if (!first) {
      form = std::make_unique<dialog::frmFiscal>();
      form->m_sToParse = set->Context();
      form->m_strConnectString = set->ConnectString();
      ASSERT_TRUE(Open());
      ASSERT_TRUE(ClickCheck());
      ASSERT_TRUE(EditCell(4, "2008-03-17"));
    }
    first = false;
    const std::size_t told = MessageTexts().size();
    ASSERT_TRUE(EndSessionsOf(database));
    AnswerNo();  // "是否保存修改？"
    row.change(*this);
    ASSERT_EQ(MessageTexts().size(), told + 1) << MessageTexts().back();
    EXPECT_EQ(TreeYears().size(), row.yearsListed);
    EXPECT_EQ(GridDates().size(), 12u);
    EXPECT_EQ(form->tvwPeriod.Tag(), "2009a");
  }
}

TEST_F(ConnectionLossTest, ACommitWhoseConnectionBreaksIsToldAsUnknownAndTheNextOkSaves) {
  const AccountSnapshot before = TakeSnapshot(*set->Open());
  g_databaseToEnd = database;
  g_ended = false;
  contracts::SetSaveStageObserver(EndSessionsWhenCommitting);
  AnswerOk();  // the warning
  ASSERT_TRUE(ClickOK());
  contracts::SetSaveStageObserver(nullptr);
  ASSERT_TRUE(g_ended) << "the session did not end";
  EXPECT_TRUE(form->IsLoaded());
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), kUnknownText);
  EXPECT_FALSE(form->m_bSaveSet);
  // The server ended the session before COMMIT arrived: nothing was stored,
  // so this dialog's state is still what the database holds.
  EXPECT_EQ(TakeSnapshot(*set->Open()), before);

  AnswerOk();  // the success box
  ASSERT_TRUE(ClickOK());
  EXPECT_FALSE(form->IsLoaded()) << MessageTexts().back();
  EXPECT_EQ(StoredStarts(2008).at(2), "2008-03-17");
}

}  // namespace
}  // namespace ostrel::testing
