// No wait on another session lasts: a dialog opening behind a table another
// session holds exclusively, a save behind a held profile table and a server
// that never answers a connection all end within their timeouts in the busy
// message, in the person's language, instead of freezing the window.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "contracts/connection_string.h"
#include "contracts/save_scope.h"
#include "contracts/wait_limits.h"
#include "dialog_fixture.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"
#include "snapshot.h"
#include "support/silent_server.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using Clock = std::chrono::steady_clock;

// Another session holding a table exclusively until the holder goes, or for
// `hold` at the latest, so that a wait without a bound shows as a step that
// took that long and then went on. PostgreSQL locks the table in ACCESS
// EXCLUSIVE mode; SQLite has no table locks, and its exclusive lock on the
// whole file stands for the table's.
class TableHolder {
 public:
  TableHolder(const TestAccountSet& set, const std::string& table, std::chrono::seconds hold)
      : m_connection(set.Open()) {
    if (set.GetEngine() == Engine::SQLite) {
      m_connection->Execute("BEGIN EXCLUSIVE");
    } else {
      m_connection->Begin();
      m_connection->Execute("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
    }
    m_release = std::thread([this, hold] {
      std::unique_lock lock(m_mutex);
      m_done.wait_for(lock, hold, [this] { return m_leave; });
      m_connection->Rollback();
    });
  }
  ~TableHolder() {
    {
      std::lock_guard lock(m_mutex);
      m_leave = true;
    }
    m_done.notify_one();
    m_release.join();
  }
  TableHolder(const TableHolder&) = delete;
  TableHolder& operator=(const TableHolder&) = delete;

 private:
  std::unique_ptr<contracts::Connection> m_connection;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_leave = false;
  std::thread m_release;
};

// The busy message in each of the person's languages.
struct Language {
  const char* id;
  const char* busy;
};
constexpr Language kChs{"chs", "该账套正由其他用户保存，请稍后再试。"};
constexpr Language kCht{"cht", "該帳套正由其他使用者儲存，請稍後再試。"};
constexpr Language kEn{"en", "This account set is being saved by another user. Please try again later."};

void UseLanguage(const Language& language) {
  host::SetHostLanguage(language.id);
  localisation::ResetForTests();
}

// Held longer than any wait may last, so that only a bounded wait ends first.
constexpr std::chrono::seconds kHold{12};

// Runs on every engine. PostgreSQL's lock timeouts are shortened to 1 s;
// SQLite waits for its busy timeout of 5 s.
class BoundedWaitTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    // Another connection holds the account set while the dialog opens:
    // reading its findings first would wait as long as the dialog does.
    SkipInvariantsAtEnd();
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    contracts::SetConnectionLockTimeoutMs(1000);
    contracts::SetSaveLockTimeoutMs(1000);
    contracts::SetConnectTimeoutSeconds(2);
  }
  void TearDown() override {
    contracts::SetConnectionLockTimeoutMs(10000);
    contracts::SetSaveLockTimeoutMs(10000);
    contracts::SetConnectTimeoutSeconds(10);
    UseLanguage(kChs);
    DialogFixture::TearDown();
  }
  // The longest a step may take behind a held table: the engine's wait and
  // some slack, well short of kHold.
  std::chrono::seconds Bound() const {
    return GetParam() == Engine::SQLite ? std::chrono::seconds(8) : std::chrono::seconds(4);
  }
  // A dialog set up as WinShow sets it up.
  void NewForm() {
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
  }
};

TEST_P(BoundedWaitTest, OpeningBehindAnExclusiveLockOnThePeriodTableEndsInTheBusyMessage) {
  for (const Language& language : {kChs, kCht, kEn}) {
    SCOPED_TRACE(language.id);
    UseLanguage(language);
    NewForm();
    const auto before = MessageTexts().size();
    TableHolder holder(*set, "t_PeriodDate", kHold);
    AnswerOk();
    const auto started = Clock::now();
    EXPECT_FALSE(Open());
    EXPECT_LT(Clock::now() - started, Bound());
    ASSERT_EQ(MessageTexts().size(), before + 1);
    EXPECT_EQ(MessageTexts().back(), language.busy);
  }
}

// The profile cannot be read: the dialog does not show defaults in its place
// (the current year as start year, an open ledger), which OK would store.
TEST_P(BoundedWaitTest, OpeningBehindAnExclusiveLockOnTheProfileTableEndsInTheBusyMessage) {
  UseLanguage(kCht);
  NewForm();
  {
    TableHolder holder(*set, "t_SystemProfile", kHold);
    AnswerOk();
    const auto started = Clock::now();
    EXPECT_FALSE(Open());
    EXPECT_LT(Clock::now() - started, Bound());
  }
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts().back(), kCht.busy);

  // Held only once the tree is filled: the activation gives up and closes.
  UseLanguage(kEn);
  NewForm();
  ASSERT_TRUE(form->RefreshPeriodDate(0, 0));
  {
    TableHolder holder(*set, "t_SystemProfile", kHold);
    AnswerOk();
    const auto started = Clock::now();
    form->Activate();
    EXPECT_LT(Clock::now() - started, Bound());
  }
  EXPECT_FALSE(form->IsLoaded());
  ASSERT_EQ(MessageTexts().size(), 2u);
  EXPECT_EQ(MessageTexts().back(), kEn.busy);
}

// Loading another year, by its node or by stepping the start year, behind a
// held period table: the person is told and the dialog stays usable.
TEST_P(BoundedWaitTest, YearLoadBehindAnExclusiveLockOnThePeriodTableEndsInTheBusyMessage) {
  set->AddCalendarYear(2010);
  struct Case {
    const char* name;
    std::function<void(BoundedWaitTest&)> act;
  };
  const Case cases[] = {
      {"node of 2010", [](BoundedWaitTest& t) { t.ClickNode("2010a"); }},
      {"start year stepped up", [](BoundedWaitTest& t) { t.SpinYear(1); }},
  };
  UseLanguage(kEn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewForm();
    ASSERT_TRUE(Open());
    const auto shown = MessageTexts().size();
    {
      TableHolder holder(*set, "t_PeriodDate", kHold);
      AnswerOk();
      const auto started = Clock::now();
      c.act(*this);
      EXPECT_LT(Clock::now() - started, Bound());
    }
    EXPECT_TRUE(form->IsLoaded());
    ASSERT_EQ(MessageTexts().size(), shown + 1);
    EXPECT_EQ(MessageTexts().back(), kEn.busy);
    // The tree still points at the year the grid shows.
    EXPECT_EQ(SelectedKey(), "2009a");
    EXPECT_EQ(GridDates().front(), "2009-01-01");
    // Once the table is free again the year loads.
    EXPECT_TRUE(ClickNode("2010a"));
    EXPECT_EQ(GridDates().front(), "2010-01-01");
  }
}

TEST_P(BoundedWaitTest, SaveBehindAnExclusiveLockOnTheProfileTableEndsInTheBusyMessage) {
  for (const Language& language : {kChs, kEn}) {
    SCOPED_TRACE(language.id);
    UseLanguage(language);
    NewForm();
    ASSERT_TRUE(Open());
    SpinPeriod(2);
    const AccountSnapshot before = TakeSnapshot(*set->Open());
    const auto shown = MessageTexts().size();
    {
      TableHolder holder(*set, "t_SystemProfile", kHold);
      AnswerOk();
      const auto started = Clock::now();
      ASSERT_TRUE(ClickOK());
      EXPECT_LT(Clock::now() - started, Bound());
    }
    EXPECT_TRUE(form->IsLoaded());
    ASSERT_EQ(MessageTexts().size(), shown + 1);
    EXPECT_EQ(MessageTexts().back(), language.busy);
    EXPECT_FALSE(form->m_bSaveSet);
    EXPECT_EQ(TakeSnapshot(*set->Open()), before);
    form->Unload();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BoundedWaitTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

// A server that accepts the connection and never answers; SQLite opens a
// file and has no such wait. libpq takes no connect timeout below 2 seconds.
class ConnectTimeoutTest : public DialogFixture {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    Start(Engine::PostgreSQL);
    contracts::SetConnectTimeoutSeconds(2);
  }
  void TearDown() override {
    contracts::SetConnectTimeoutSeconds(10);
    UseLanguage(kChs);
    DialogFixture::TearDown();
  }
};

// No other user's save keeps a connection from opening: the person is told
// that the server did not answer, not that the account set is busy.
TEST_F(ConnectTimeoutTest, ServerThatNeverAnswersIsToldAsNoAnswerAfterTheConnectTimeout) {
  const SilentServer server;
  const auto started = Clock::now();
  try {
    contracts::OpenConnection(server.ConnectString());
    ADD_FAILURE() << "connected to a server that never answers";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), contracts::kErrServerNoAnswer) << error.Description();
  }
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(6));

  const std::pair<Language, const char*> told[] = {
      {kChs, "PostgreSQL 服务器没有在 2 秒内应答：请检查 Host 和 Port，稍后再试。"},
      {kEn, "The PostgreSQL server did not answer in time (2 seconds): check Host and Port, and try again later."},
      {kCht, "PostgreSQL 伺服器沒有在 2 秒內回應：請檢查 Host 和 Port，稍後再試。"}};
  for (const auto& [language, text] : told) {
    SCOPED_TRACE(language.id);
    UseLanguage(language);
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = server.ConnectString();
    const auto before = MessageTexts().size();
    AnswerOk();
    EXPECT_FALSE(Open());
    ASSERT_EQ(MessageTexts().size(), before + 1);
    EXPECT_EQ(MessageTexts().back(), text);
    EXPECT_NE(MessageTexts().back(), language.busy);
  }
}

}  // namespace
}  // namespace ostrel::testing
