// No wait on another session lasts: a dialog opening behind a table another
// session holds exclusively, a save behind a held profile table and a server
// that never answers a connection all end within their timeouts in the busy
// message, in the person's language, instead of freezing the window.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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

namespace ostrel::testing {
namespace {

using contracts::Engine;
using Clock = std::chrono::steady_clock;

constexpr const char* kBusyText = "该账套正由其他用户保存，请稍后再试。";
constexpr const char* kBusyTextEn = "This account set is being saved by another user. Please try again later.";

// Another session holding a table in ACCESS EXCLUSIVE mode until the holder
// goes, or for `hold` at the latest, so that a wait without a bound shows as
// a step that took that long and then went on.
class TableHolder {
 public:
  TableHolder(const TestAccountSet& set, const std::string& table, std::chrono::seconds hold)
      : m_connection(set.Open()) {
    m_connection->Begin();
    m_connection->Execute("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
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

// A TCP port that takes connections into its backlog and never answers them,
// as a server does that hangs.
class SilentServer {
 public:
  SilentServer() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 8) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on the loopback";
      return;
    }
    m_port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string ConnectString() const {
    return "Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(m_port) + ";Database=x;User ID=y";
  }

 private:
  int m_fd;
  int m_port = 0;
};

class BoundedWaitTest : public DialogFixture {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    Start(Engine::PostgreSQL);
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
    DialogFixture::TearDown();
  }
};

TEST_F(BoundedWaitTest, OpeningBehindAnExclusiveLockOnThePeriodTableEndsInTheBusyMessage) {
  for (const auto& [language, busy] : {std::pair{"chs", kBusyText}, std::pair{"en", kBusyTextEn}}) {
    SCOPED_TRACE(language);
    host::SetHostLanguage(language);
    localisation::ResetForTests();
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
    const auto before = MessageTexts().size();
    TableHolder holder(*set, "t_PeriodDate", std::chrono::seconds(6));
    AnswerOk();
    const auto started = Clock::now();
    EXPECT_FALSE(Open());
    const auto waited = Clock::now() - started;
    EXPECT_LT(waited, std::chrono::seconds(4));
    ASSERT_EQ(MessageTexts().size(), before + 1);
    EXPECT_EQ(MessageTexts().back(), busy);
  }
}

TEST_F(BoundedWaitTest, SaveBehindAnExclusiveLockOnTheProfileTableEndsInTheBusyMessage) {
  ASSERT_TRUE(Open());
  SpinPeriod(2);
  const AccountSnapshot before = TakeSnapshot(*set->Open());
  {
    TableHolder holder(*set, "t_SystemProfile", std::chrono::seconds(6));
    AnswerOk();
    const auto started = Clock::now();
    ASSERT_TRUE(ClickOK());
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
  }
  EXPECT_TRUE(form->IsLoaded());
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), kBusyText);
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_EQ(TakeSnapshot(*set->Open()), before);
}

// libpq takes no connect timeout below 2 seconds.
TEST_F(BoundedWaitTest, ServerThatNeverAnswersEndsInTheBusyMessageAfterTheConnectTimeout) {
  const SilentServer server;
  const auto started = Clock::now();
  try {
    contracts::OpenConnection(server.ConnectString());
    ADD_FAILURE() << "connected to a server that never answers";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.Number(), contracts::kErrLockTimeout) << error.Description();
  }
  const auto waited = Clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(6));

  form->m_strConnectString = server.ConnectString();
  AnswerOk();
  EXPECT_FALSE(Open());
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts().back(), kBusyText);
}

}  // namespace
}  // namespace ostrel::testing
