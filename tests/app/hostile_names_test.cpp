// Names as a host sends them: a user name holding terminal controls or CR LF,
// or bytes of another encoding (a host in a GBK locale), and an account set
// whose file name is not UTF-8. The save stores the name, `history` shows it
// on one line with its controls and stray bytes as escapes, and every JSON
// document stays valid JSON with the exact bytes beside a text that is not
// UTF-8 (NAME + "Bytes", hexadecimal).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "account_set_commands.h"
#include "support/temp_files.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

class HostileNamesTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    set = ConsistentAccountSet(GetParam());
  }
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(HostileNamesTest, UserNamesAreStoredAndShownSafelyInTextAndJson) {
  struct Case {
    std::string what;
    std::string user;
    std::string shown;  // in the text line of the entry
    std::string bytes;  // userNameBytes in JSON, "" when the name is UTF-8
  };
  const std::vector<Case> cases = {
      {"clear screen and a forged line", "x\x1b[2J\r\n9. 2099-01-01 forged", "x\\x1B[2J\\x0D\\x0A9. 2099-01-01 forged",
       ""},
      {"a C1 control",
       "c1\xc2\x9b"
       "2J",
       "c1\\u009B2J", ""},
      {"GBK bytes", "gb\xd5\xc5\xc8\xfd", "gb\\xD5\\xC5\\xC8\\xFD", "6762d5c5c8fd"},
      {"a cut UTF-8 character", "cut\xe7\x94", "cut\\xE7\\x94", "637574e794"},
  };
  TempFile script("{\"click\": \"cmdOK\"}\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LauncherRun save = RunOn(*set, "open", {"--user", c.user, "--script", script.Path(), "--lang", "en"});
    ASSERT_EQ(save.exitStatus, 0) << save.out << save.err;

    const LauncherRun text = RunOn(*set, "history", {"--lang", "en"});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("UTC, user " + c.shown + "\n"));
    EXPECT_THAT(text.out, Not(HasSubstr("\n9. 2099")));
    for (const char control : {'\x1b', '\r'}) EXPECT_EQ(text.out.find(control), std::string::npos);
    EXPECT_EQ(text.out.find("\xc2\x9b"), std::string::npos);

    const LauncherRun document = RunOn(*set, "history", {"--json", "--lang", "en"});
    ASSERT_EQ(document.exitStatus, 0) << document.err;
    const json parsed = json::parse(document.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << document.out;
    const json& newest = parsed.at("entries").at(0);
    if (c.bytes.empty()) {
      EXPECT_EQ(newest.at("userName"), c.user);
      EXPECT_FALSE(newest.contains("userNameBytes"));
    } else if (GetParam() == Engine::SQLite) {
      // Stored as sent, and told exactly.
      EXPECT_EQ(newest.at("userNameBytes"), c.bytes);
      EXPECT_THAT(newest.at("userName").get<std::string>(), HasSubstr("\xef\xbf\xbd"));
      auto stored = set->Open()->Query("SELECT FUserName FROM t_PeriodJournal ORDER BY FEntryID DESC", {}, 1);
      EXPECT_EQ(stored->Field(0).ToText(), c.user);
    } else {
      // A UTF-8 database refuses the bytes: each is stored as \xNN.
      EXPECT_EQ(newest.at("userName"), c.shown);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileNamesTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

// check --json and show --format json on a file whose name is not UTF-8.
TEST(HostileNames, AFileNameThatIsNotUtf8KeepsEveryJsonDocumentValid) {
  TempFolder folder("ostrel-names");
  const std::string path = folder.File("gb\xd5\xc5.db");
  ASSERT_EQ(RunLauncher({"init", path, "--demo"}).exitStatus, 0);
  std::string hex;
  for (const char c : path) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  for (const auto& args :
       {std::vector<std::string>{"check", path, "--json"}, std::vector<std::string>{"show", path, "--format", "json"},
        std::vector<std::string>{"history", path, "--json"}}) {
    SCOPED_TRACE(args.front());
    const LauncherRun run = RunLauncher(args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const json parsed = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << run.out << run.err;
    EXPECT_EQ(parsed.at("accountSetBytes"), hex);
  }
  const LauncherRun text = RunLauncher({"check", path, "--lang", "en"});
  EXPECT_THAT(text.out, HasSubstr("gb\\xD5\\xC5.db"));
}

// A stored value that another program wrote, quoted by check and show.
TEST(HostileNames, StoredValuesAreQuotedWithTheirControlsEscaped) {
  auto set = ConsistentAccountSet(Engine::SQLite);
  set->SetProfile("GL", "StartYear", "2\x1b[2J\r\n1. forged \xd5");
  for (const std::string command : {"check", "show"}) {
    SCOPED_TRACE(command);
    const LauncherRun run = RunOn(*set, command, {"--lang", "en"});
    EXPECT_THAT(run.out, HasSubstr("2\\x1B[2J\\x0D\\x0A1. forged \\xD5"));
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_THAT(run.out, Not(HasSubstr("\n1. forged")));
  }
}

}  // namespace
}  // namespace ostrel::testing
