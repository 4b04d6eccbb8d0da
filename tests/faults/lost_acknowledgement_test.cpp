// A save whose COMMIT the server stored but whose answer never came back:
// "outcome unknown" is told, and the next OK, on a new connection, finds the
// save in the database. It counts as done (the dialog closes, WinShow
// answers True, the journal holds its one entry) instead of being taken for
// another user's change; edits made since are saved on top of it, and a
// change another user did make since is still refused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "contracts/connection_string.h"
#include "contracts/journal_table.h"
#include "dialog_fixture.h"
#include "private_pg_server.h"
#include "support/scoped_env.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr const char* kUnknownText = "提交保存时与数据库的连接中断，无法确定是否已保存。请重新打开对话框查看结果。";
constexpr const char* kConfirmedText = "重新连接后已确认：上次提交的保存已存入数据库。";
constexpr const char* kConflictText = "其他用户已修改了这些会计期间设置，本次修改未保存。请重新打开对话框查看其修改。";
constexpr const char* kSavedText = "会计期间修改成功！";

// While armed, a COMMIT is written on the server and then waits for a
// standby that does not exist; a watcher ends the session that waits. The
// commit is stored, and its answer never reaches the dialog.
class LostCommitAnswer {
 public:
  LostCommitAnswer(const std::string& serverConnectString, std::string database)
      : m_server(serverConnectString), m_database(std::move(database)) {
    auto admin = contracts::OpenConnection(m_server);
    admin->Execute("ALTER SYSTEM SET synchronous_standby_names = 'ostrel_absent_standby'");
    admin->Query("SELECT pg_reload_conf()");
    // The server takes the new setting in a moment; commits after it wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_watcher = std::thread([this] { Watch(); });
  }
  ~LostCommitAnswer() {
    m_stop = true;
    m_watcher.join();
    try {
      auto admin = contracts::OpenConnection(m_server);
      admin->Execute("ALTER SYSTEM RESET synchronous_standby_names");
      admin->Query("SELECT pg_reload_conf()");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } catch (...) {
      ADD_FAILURE() << "the server kept waiting for its standby";
    }
  }
  bool Ended() const { return m_ended; }

 private:
  void Watch() {
    try {
      auto admin = contracts::OpenConnection(m_server);
      while (!m_stop && !m_ended) {
        auto waiting = admin->Query(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? AND wait_event = 'SyncRep'",
            {m_database});
        if (!waiting->Eof()) m_ended = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    } catch (...) {
    }
  }

  std::string m_server;
  std::string m_database;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  std::thread m_watcher;
};

class LostAcknowledgementTest : public DialogFixture {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    // A server of the test's own: its commits are made to wait, which the
    // shared one must never do to the tests running beside this one.
    server = PrivatePgServer::Start();
    serverEnvironment.emplace("OSTREL_TEST_PG", server->ConnectString());
  }
  void TearDown() override {
    DialogFixture::TearDown();
    // The account set's database goes while its server still runs.
    form.reset();
    set.reset();
  }

  void OpenEdited() {
    Start(Engine::PostgreSQL);
    set->AddCalendarYears({2008, 2009});
    set->SetProfile("GL", "StartYear", "2008");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 40);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickCheck());
    ASSERT_TRUE(EditCell(4, "2008-03-17"));
  }

  // OK whose COMMIT is stored and never answered.
  void OkWithTheAnswerLost() {
    const std::string database = *contracts::ParseConnectionString(set->ConnectString()).database;
    bool ended = false;
    {
      LostCommitAnswer lost(server->ConnectString(), database);
      AnswerOk();  // the warning
      ASSERT_TRUE(ClickOK());
      ended = lost.Ended();
    }
    ASSERT_TRUE(ended) << "the commit was not held\n" << server->LogTail();
    ASSERT_FALSE(MessageTexts().empty());
    ASSERT_EQ(MessageTexts().back(), kUnknownText);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    ASSERT_EQ(StoredStarts(2008).at(2), "2008-03-17") << "the commit was not stored";
  }

  std::vector<contracts::JournalEntry> Journal() { return contracts::ReadJournal(*set->Open()); }

  // Members go in reverse: the server outlives the account set (TearDown).
  std::unique_ptr<PrivatePgServer> server;
  std::optional<ScopedEnv> serverEnvironment;
};

TEST_F(LostAcknowledgementTest, TheNextOkFindsAStoredSaveAndCountsItAsDone) {
  const struct {
    const char* what;
    std::function<void(LostAcknowledgementTest&)> since;  // what happens before the next OK
    std::vector<std::string> told;                        // the boxes of the next OK, in order
    bool closes;
    std::size_t entries;  // journal entries in the end
  } cases[] = {
      {"nothing changed since", [](LostAcknowledgementTest&) {}, {kConfirmedText}, true, 1},
      {"another edit since",
       [](LostAcknowledgementTest& t) { ASSERT_TRUE(t.EditCell(6, "2008-05-20")); },
       {kConfirmedText, kSavedText},
       true,
       2},
      {"another user saved since",
       [](LostAcknowledgementTest& t) { t.set->SetProfile("GL", "StartPeriod", "3"); },
       {},
       false,
       1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    OpenEdited();
    OkWithTheAnswerLost();
    if (HasFatalFailure()) return;
    row.since(*this);
    const std::size_t shown = MessageTexts().size();
    const std::size_t notations = ui.Notations().size();
    for (std::size_t i = 0; i < row.told.size(); ++i) AnswerOk();
    ASSERT_TRUE(ClickOK());

    const std::vector<std::string> texts = MessageTexts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end()), row.told);
    EXPECT_EQ(form->IsLoaded(), !row.closes);
    EXPECT_EQ(form->m_bSaveSet, row.closes);
    EXPECT_EQ(StoredStarts(2008).at(2), "2008-03-17");
    const auto journal = Journal();
    EXPECT_EQ(journal.size(), row.entries);
    if (row.closes) {
      EXPECT_EQ(ui.Notations().size(), notations);
    } else {
      ASSERT_EQ(ui.Notations().size(), notations + 1);
      EXPECT_EQ(ui.Notations().back().text, kConflictText);
    }
    if (row.entries == 2) {
      // The save on top lists its own edit only: the first one was stored.
      EXPECT_EQ(StoredStarts(2008).at(4), "2008-05-20");
      for (const auto& change : journal.front().periods) {
        EXPECT_TRUE(change.year == 2008 && change.period >= 4) << change.year << "/" << change.period;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::testing
