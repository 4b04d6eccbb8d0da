// A server that takes the connection and never answers is told as such by
// every command that connects, in the person's language, once the connect
// timeout (10 s) has run out: never as another user's save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "launcher_run.h"
#include "support/silent_server.h"
#include "support/temp_files.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(UnresponsiveServer, OpenCheckAndInitSayTheServerDidNotAnswerInTime) {
  const SilentServer server;
  TempFile connect(server.ConnectString() + "\n", ".conn");
  TempFile script("{\"answer\": \"ok\"}\n", ".jsonl");
  const std::string conn = "@" + connect.Path();
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    bool toldOnStdout;  // open tells it in its message box, which the transcript records
    std::string told;
  };
  const std::string en = "The PostgreSQL server did not answer in time (10 seconds)";
  const std::string chs = "PostgreSQL 服务器没有在 10 秒内应答";
  const std::string cht = "PostgreSQL 伺服器沒有在 10 秒內回應";
  const std::vector<Case> cases = {
      {{"open", "--connect", conn, "--script", script.Path(), "--lang", "en"}, 1, true, en},
      {{"open", "--connect", conn, "--script", script.Path(), "--lang", "chs"}, 1, true, chs},
      {{"check", "--connect", conn, "--lang", "en"}, 2, false, en},
      {{"check", "--connect", conn, "--json", "--lang", "cht"}, 2, false, cht},
      {{"show", "--connect", conn, "--lang", "en"}, 2, false, en},
      {{"history", "--connect", conn, "--lang", "en"}, 2, false, en},
      {{"init", "--connect", conn, "--lang", "chs"}, 2, false, chs},
      {{"init", "--connect", conn, "--lang", "en"}, 2, false, en},
  };
  // All at once: each waits out the whole timeout.
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::future<LauncherRun>> runs;
  for (const Case& c : cases) runs.push_back(std::async(std::launch::async, [&c] { return RunLauncher(c.args); }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const LauncherRun run = runs[i].get();
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_THAT(c.toldOnStdout ? run.out : run.err, HasSubstr(c.told)) << run.out << run.err;
    for (const char* busy : {"being saved by another user", "正由其他用户保存", "正由其他使用者儲存"}) {
      EXPECT_THAT(run.out + run.err, Not(HasSubstr(busy)));
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
}

}  // namespace
}  // namespace ostrel::testing
