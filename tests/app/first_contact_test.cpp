// What a person meets first: the launcher without a display and the lines
// init prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// No display of any kind, no connection string from the environment, English.
const std::vector<std::string> kNoDisplay = {
    "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "OSTREL_CONNECT=", "LC_ALL=C.UTF-8"};

// The launcher's own lines on standard error (a sanitizer build adds its
// report after them).
std::vector<std::string> OwnLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = std::min(err.find('\n', start), err.size());
    if (err.compare(start, 7, "ostrel:") == 0) lines.push_back(err.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class FirstContactTest : public ::testing::Test {
 protected:
  const TempFolder m_temp{"ostrel-first"};
  const fs::path& m_folder = m_temp.Path();
};

// Qt would abort the process with its plugin text; the launcher says what is
// missing and what works without a display, with or without an account set.
TEST_F(FirstContactTest, WithoutADisplayOpenExitsTwoAndPointsToScriptAndScreenshot) {
  const std::string path = (m_folder / "set.db").string();
  ASSERT_EQ(RunLauncher({"init", path}).exitStatus, 0);
  const std::vector<std::vector<std::string>> cases = {{"open", path}, {"open"}, {"open", path, "--lang", "cht"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const LauncherRun run = RunLauncher(args, kNoDisplay);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("there is no display"));
    EXPECT_THAT(run.err, HasSubstr("--script"));
    EXPECT_THAT(run.err, HasSubstr("--screenshot"));
    EXPECT_THAT(run.err, Not(HasSubstr("qt.qpa")));
    EXPECT_EQ(OwnLines(run.err).size(), 1u) << run.err;
  }
}

// DISPLAY set but unreachable (a stale variable, a server that has gone, a
// value that names no display) is told as no display at all, not by Qt's
// abort; a picture is still rendered offscreen.
TEST_F(FirstContactTest, AnUnreachableDisplayIsToldAsNoDisplay) {
  const std::string path = (m_folder / "set.db").string();
  const std::string picture = (m_folder / "dialog.png").string();
  ASSERT_EQ(RunLauncher({"init", path, "--demo"}).exitStatus, 0);
  for (const char* display : {":64999", "not a display"}) {
    SCOPED_TRACE(display);
    std::vector<std::string> env = kNoDisplay;
    std::replace(env.begin(), env.end(), std::string("DISPLAY="), std::string("DISPLAY=") + display);
    const LauncherRun run = RunLauncher({"open", path}, env);
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("there is no display (DISPLAY is " + std::string(display) +
                                   ", but no X server answers there), so the dialog cannot be shown"));
    EXPECT_THAT(run.err, HasSubstr("--screenshot"));
    EXPECT_THAT(run.err, Not(HasSubstr("qt.qpa")));
    EXPECT_EQ(OwnLines(run.err).size(), 1u) << run.err;

    std::filesystem::remove(picture);
    const LauncherRun shot = RunLauncher({"open", path, "--screenshot", picture}, env);
    EXPECT_EQ(shot.exitStatus, 1) << shot.err;
    EXPECT_TRUE(fs::exists(picture));
  }
}

// A picture needs no display: it is rendered offscreen.
TEST_F(FirstContactTest, WithoutADisplayAScreenshotIsRenderedOffscreen) {
  const std::string path = (m_folder / "set.db").string();
  const std::string picture = (m_folder / "dialog.png").string();
  ASSERT_EQ(RunLauncher({"init", path, "--demo"}).exitStatus, 0);
  const LauncherRun run = RunLauncher({"open", path, "--screenshot", picture}, kNoDisplay);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_GT(fs::file_size(picture), 0u);
}

// Without --lang the person's locale decides: the Chinese regions that write
// Traditional Chinese get it, other Chinese locales Simplified Chinese, and
// every other locale English. The first locale variable set decides, as the
// C library reads them.
TEST_F(FirstContactTest, WithoutLangTheLocaleChoosesTheLanguage) {
  const std::string path = (m_folder / "set.db").string();
  ASSERT_EQ(RunLauncher({"init", path, "--demo"}).exitStatus, 0);
  const TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");
  struct Case {
    std::vector<std::string> env;
    const char* caption;
  };
  const Case cases[] = {
      {{"LC_ALL=zh_TW.UTF-8"}, "會計期間"},
      {{"LC_ALL=zh_HK.UTF-8"}, "會計期間"},
      {{"LC_MESSAGES=zh_MO.UTF-8"}, "會計期間"},
      {{"LC_ALL=zh_CN.UTF-8"}, "会计期间"},
      {{"LANG=zh_SG.UTF-8"}, "会计期间"},
      {{"LC_ALL=en_GB.UTF-8"}, "Accounting Periods"},
      {{"LC_ALL=fr_FR.UTF-8", "LANG=zh_TW.UTF-8"}, "Accounting Periods"},
      {{"LC_ALL=C"}, "Accounting Periods"},
      {{}, "Accounting Periods"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.env));
    // Each variable once: the case's value, else empty (not set).
    std::vector<std::string> env = {"OSTREL_CONNECT="};
    for (const std::string name : {"LC_ALL=", "LC_MESSAGES=", "LANG="}) {
      const auto given =
          std::find_if(c.env.begin(), c.env.end(), [&](const std::string& e) { return e.starts_with(name); });
      env.push_back(given == c.env.end() ? name : *given);
    }
    const LauncherRun run = RunLauncher({"open", path, "--script", script.Path()}, env);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr(std::string("\"event\":\"state\",\"caption\":\"") + c.caption + "\""))
        << run.out.substr(0, 300);
  }
}

TEST_F(FirstContactTest, InitSaysWhatItCreatedAndWhyItFailedOnce) {
  const std::string plain = (m_folder / "plain.db").string();
  const std::string demo = (m_folder / "demo.db").string();
  LauncherRun run = RunLauncher({"init", plain}, kNoDisplay);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "created the account set " + plain + "\n");
  run = RunLauncher({"init", demo, "--demo"}, kNoDisplay);
  EXPECT_EQ(run.out, "created the account set " + demo + ", with demo data\n");

  const std::string unreachable = (m_folder / "no-such-folder" / "x.db").string();
  run = RunLauncher({"init", unreachable}, kNoDisplay);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(OwnLines(run.err), ::testing::ElementsAre("ostrel: init: Cannot create the account set file " +
                                                        unreachable + " (No such file or directory)"));
}

TEST_F(FirstContactTest, InitOnAServerNamesNoDatabaseItCannotSee) {
  OSTREL_REQUIRE_ENGINE(contracts::Engine::PostgreSQL);
  auto set = TestAccountSet::Create(contracts::Engine::PostgreSQL, false);
  const TempFile connect(set->ConnectString() + "\n", ".txt");
  const LauncherRun run = RunLauncher({"init", "--connect", "@" + connect.Path(), "--demo"}, kNoDisplay);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "created the account set in the database the connection string names, with demo data\n");
}

}  // namespace
}  // namespace ostrel::testing
