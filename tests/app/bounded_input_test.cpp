// Every input the launcher reads is bounded, and what it repeats of one is
// short and harmless: a device or a FIFO where a file belongs, a line without
// end, a name of a megabyte or one holding terminal controls, a stored start
// year no year can be. Each case must end within seconds, with a message
// that names the limit, or, for the start year, with the dialog open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "contracts/connection_string.h"
#include "support/account_sets.h"
#include "support/child_process.h"
#include "support/temp_files.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct BoundedRun {
  bool ended = false;
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// The launcher, killed when it has not ended after `limit`.
BoundedRun RunWithin(const std::vector<std::string>& args, std::chrono::seconds limit) {
  TempFile err("", ".err");
  std::vector<std::string> argv = {OSTREL_LAUNCHER};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.stderrFile = err.Path();
  options.stdinFromNull = true;
  ChildProcess child(argv, options);
  BoundedRun run;
  const std::optional<int> code = child.WaitFor(limit);
  run.ended = code.has_value();
  if (!run.ended) child.Kill();
  run.exitStatus = code.value_or(-1);
  run.out = child.Output();
  run.err = err.Text();
  return run;
}

TEST(BoundedInput, DevicesFifosEndlessLinesAndHugeNamesEndWithTheLimitNamed) {
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  TempFolder folder("ostrel-bounded");
  const std::string fifo = folder.File("fifo.db");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string hugeKey(1000000, 'k');
  const std::string hugeScript = folder.File("huge.jsonl");
  std::ofstream(hugeScript) << nlohmann::json{{"node", hugeKey}}.dump() << "\n";
  const std::string controlScript = folder.File("control.jsonl");
  std::ofstream(controlScript) << R"({"node": "2009a\u001b[2J\r\nostrel: forged"})"
                               << "\n";
  const std::string cancel = folder.File("cancel.jsonl");
  std::ofstream(cancel) << R"({"click": "cmdCancel"})"
                        << "\n";

  struct Case {
    std::vector<std::string> args;
    std::string told;  // a part of standard error
  };
  const std::vector<Case> cases = {
      {{"open", "--context", "@/dev/zero", "--script", cancel}, "holds more than 64 KiB"},
      {{"check", "--connect", "@/dev/zero"}, "holds more than 64 KiB"},
      {{"open", "--context", "@/dev/urandom", "--script", cancel}, "holds more than 64 KiB"},
      {{"open", path, "--script", "/dev/zero"}, "line 1: is longer than 1 MiB"},
      {{"open", path, "--script", hugeScript}, "... (1000000 bytes)"},
      {{"open", path, "--script", controlScript}, "\\x1B[2J\\x0D\\x0Aostrel: forged"},
      {{"check", fifo, "--lang", "en"}, "is not a plain file"},
      {{"show", fifo, "--lang", "en"}, "is not a plain file"},
      {{"history", fifo, "--lang", "en"}, "is not a plain file"},
      {{"history", "/dev/zero", "--lang", "en"}, "is not a plain file"},
      {{"check", folder.Path().string(), "--lang", "en"}, "is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args).substr(0, 200));
    const BoundedRun run = RunWithin(c.args, std::chrono::seconds(20));
    ASSERT_TRUE(run.ended) << "still running after 20 s";
    EXPECT_EQ(run.exitStatus, 2) << run.err.substr(0, 400);
    EXPECT_THAT(run.err, HasSubstr(c.told)) << run.err.substr(0, 400);
    // One short line, without a control character of the input.
    EXPECT_LT(run.err.find('\n'), 400u) << run.err.substr(0, 400);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  }
}

// A start year stored beyond any year ("Overflow" on reading it) no longer
// keeps the dialog from opening, so that it can be corrected there.
TEST(BoundedInput, AStoredStartYearBeyondAnyYearStillOpensTheDialog) {
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n", ".jsonl");
  for (const char* stored : {"12345678901234567890", "-99999999999", "1e+20"}) {
    SCOPED_TRACE(stored);
    set->SetProfile("GL", "StartYear", stored);
    const BoundedRun run =
        RunWithin({"open", path, "--script", script.Path(), "--lang", "en"}, std::chrono::seconds(30));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"event\":\"state\""));
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("Overflow")));
    // check tells the entry as it is.
    const BoundedRun check = RunWithin({"check", path, "--lang", "en"}, std::chrono::seconds(20));
    EXPECT_EQ(check.exitStatus, 1) << check.err;
    EXPECT_THAT(check.out, HasSubstr("is not a year"));
  }
}

}  // namespace
}  // namespace ostrel::testing
