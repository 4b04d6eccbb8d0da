// `ostrel history` through the real launcher on real account sets of both
// engines: saves made by `ostrel open` as two people, listed newest first in
// each language and as JSON, --year, and an account set whose journal has no
// entry yet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "account_set_commands.h"
#include "contracts/journal_table.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs every test once per engine, each against its own account set made in SetUp. The saves are
// made through the dialog of `ostrel open` rather than written into the journal by hand, so the
// tests cover both the writing and the reading of entries.
class HistoryCommandTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The engine is asked for before the account set is made on it, so this has to stay the first
    // statement.
    OSTREL_REQUIRE_ENGINE(GetParam());
    set = ConsistentAccountSet(GetParam());
  }

  // A person saves one start date through the dialog, run from a script.
  void SaveAs(const std::string& user, const std::string& script) {
    // The launcher gets the script by its path, so the file has to live until RunOn has returned
    // with the exit status.
    TempFile file(script);
    const LauncherRun run = RunOn(*set, "open", {"--user", user, "--script", file.Path(), "--lang", "chs"});
    // A failed ASSERT leaves only this helper, not the test that called it. That is why each test
    // looks at HasFatalFailure after TwoSaves.
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  }

  // Two saves of 2009: 甲 moves period 3 to the 15th, bob period 5 to the 20th.
  void TwoSaves() {
    // The row in "edit" is the period number plus one: row 4 is period 3, and row 6 below is
    // period 5. This first save also changes the GL/PeriodByMonth setting, which the JSON test
    // looks for in the older entry.
    SaveAs("甲",
           "{\"click\": \"chkMonth\"}\n{\"edit\": [4, 2], \"text\": \"2009-03-15\"}\n"
           "{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n");
    // Bob has to save second, because the tests expect his entry to be the newest. His script
    // leaves chkMonth alone, as the first save has already stored that setting.
    SaveAs("bob", "{\"edit\": [6, 2], \"text\": \"2009-05-20\"}\n{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n");
  }

  // Kept for the whole test, since the launcher runs and the direct look at the tables work on the
  // same set.
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(HistoryCommandTest, SavesNewestFirstInEveryLanguage) {
  TwoSaves();
  if (HasFatalFailure()) return;
  const struct {
    const char* language;
    std::string newest;  // the heading of bob's entry, without its time
    std::string oldest;
    std::string period3;
    std::string total;
    // 甲's save as the ledger's entries tell it: by meaning, the key beside.
    std::string startDates;
    std::string byMonth;
  } cases[] = {
      {"en", "UTC, user bob", "UTC, user 甲",
       "   2009 period 3: 2009-03-01 to 2009-03-31, now 2009-03-15 to 2009-04-14", "2 saves recorded.",
       "   Start dates of the start year's periods (GL/PeriodDates): 01-01, 02-01, 03-01, 04-01, 05-01, 06-01, "
       "07-01, 08-01, 09-01, 10-01, 11-01, 12-01, now 01-01, 02-01, 03-15, 04-15, 05-15, 06-15, 07-15, 08-15, "
       "09-15, 10-15, 11-15, 12-15",
       "   Calendar months (GL/PeriodByMonth): added, no"},
      {"chs", "UTC，用户 bob", "UTC，用户 甲",
       "   2009年第3期：2009-03-01 至 2009-03-31，改为 2009-03-15 至 2009-04-14", "共 2 条保存记录。",
       "   启用会计年度各期的开始日期（GL/PeriodDates）：01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、"
       "09-01、10-01、11-01、12-01 改为 01-01、02-01、03-15、04-15、05-15、06-15、07-15、08-15、09-15、10-15、"
       "11-15、12-15",
       "   自然年度会计期间（GL/PeriodByMonth）：新增，否"},
      {"cht", "UTC，使用者 bob", "UTC，使用者 甲",
       "   2009年第3期：2009-03-01 至 2009-03-31，改為 2009-03-15 至 2009-04-14", "共 2 筆儲存記錄。",
       "   啟用會計年度各期的開始日期（GL/PeriodDates）：01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、"
       "09-01、10-01、11-01、12-01 改為 01-01、02-01、03-15、04-15、05-15、06-15、07-15、08-15、09-15、10-15、"
       "11-15、12-15",
       "   自然年度會計期間（GL/PeriodByMonth）：新增，否"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun run = RunOn(*set, "history", {"--lang", row.language});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = run.OutLines();
    // The launcher names no user number, and none is made up.
    EXPECT_THAT(run.out, Not(HasSubstr(" ID ")));
    std::size_t newest = lines.size();
    std::size_t oldest = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(row.newest) != std::string::npos) newest = i;
      if (lines[i].find(row.oldest) != std::string::npos) oldest = i;
    }
    ASSERT_LT(newest, lines.size()) << run.out;
    ASSERT_LT(oldest, lines.size()) << run.out;
    EXPECT_LT(newest, oldest) << "not newest first:\n" << run.out;
    // The period line belongs to the older entry, below its heading.
    const auto period3 = std::find(lines.begin(), lines.end(), row.period3);
    ASSERT_NE(period3, lines.end()) << run.out;
    EXPECT_GT(static_cast<std::size_t>(period3 - lines.begin()), oldest);
    EXPECT_EQ(lines.back(), row.total);
    for (const std::string& entry : {row.startDates, row.byMonth}) {
      const auto told = std::find(lines.begin(), lines.end(), entry);
      ASSERT_NE(told, lines.end()) << entry << " is not in\n" << run.out;
      EXPECT_GT(static_cast<std::size_t>(told - lines.begin()), oldest);
    }
    // The MonthDayList is told as days, never as its code.
    EXPECT_THAT(run.out, Not(HasSubstr("0101020103")));
  }
}

TEST_P(HistoryCommandTest, JsonForToolsAndTheYearFilter) {
  TwoSaves();
  if (HasFatalFailure()) return;
  const LauncherRun run = RunOn(*set, "history", {"--json", "--lang", "en"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["read"], true);
  const json& entries = report["entries"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["userName"], "bob");
  EXPECT_EQ(entries[1]["userName"], "甲");
  EXPECT_TRUE(entries[1]["userId"].is_null()) << entries[1].dump();
  EXPECT_GT(entries[0]["id"].get<int64_t>(), entries[1]["id"].get<int64_t>());
  EXPECT_EQ(entries[1]["multiplier"], 12);
  EXPECT_EQ(entries[1]["startYear"], 2009);
  EXPECT_TRUE(std::regex_match(entries[1]["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << entries[1]["time"];
  json period3;
  for (const json& change : entries[1]["periods"]) {
    if (change["year"] == 2009 && change["period"] == 3) period3 = change;
  }
  ASSERT_FALSE(period3.is_null()) << entries[1].dump(2);
  EXPECT_EQ(period3["before"]["start"], "2009-03-01 00:00:00");
  EXPECT_EQ(period3["after"]["start"], "2009-03-15 00:00:00");
  json byMonth;
  for (const json& change : entries[1]["profile"]) {
    if (change["category"] == "GL" && change["key"] == "PeriodByMonth") byMonth = change;
  }
  ASSERT_FALSE(byMonth.is_null()) << entries[1].dump(2);
  EXPECT_TRUE(byMonth["before"].is_null()) << "the entry did not exist before the first save";
  EXPECT_EQ(byMonth["after"]["value"], "0");
  // For tools the entries keep their keys and codes as stored; only the told
  // lines read as a person reads them.
  json startDates;
  for (const json& change : entries[1]["profile"]) {
    if (change["category"] == "GL" && change["key"] == "PeriodDates") startDates = change;
  }
  ASSERT_FALSE(startDates.is_null()) << entries[1].dump(2);
  EXPECT_EQ(startDates["before"]["value"], "010102010301040105010601070108010901100111011201");
  EXPECT_EQ(startDates["after"]["value"], "010102010315041505150615071508150915101511151215");
  EXPECT_THAT(entries[1]["text"], Contains(HasSubstr("(GL/PeriodDates): 01-01, 02-01, 03-01,")));

  const struct {
    const char* year;
    std::size_t entries;
  } years[] = {{"2009", 2}, {"2010", 0}};
  for (const auto& row : years) {
    SCOPED_TRACE(row.year);
    const LauncherRun filtered = RunOn(*set, "history", {"--json", "--year", row.year});
    ASSERT_EQ(filtered.exitStatus, 0) << filtered.err;
    EXPECT_EQ(json::parse(filtered.out)["entries"].size(), row.entries);
  }
  const LauncherRun none = RunOn(*set, "history", {"--year", "2010", "--lang", "en"});
  EXPECT_EQ(none.exitStatus, 0);
  EXPECT_THAT(none.out, HasSubstr("No save recorded for 2010."));
}

// An account set from before the journal, or one never saved: an empty
// journal, and the table is not created by reading.
TEST_P(HistoryCommandTest, NoJournalYetIsAnEmptyJournal) {
  for (const char* language : {"en", "chs"}) {
    SCOPED_TRACE(language);
    const LauncherRun run = RunOn(*set, "history", {"--lang", language});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.OutLines().back(), std::string(language) == "en" ? "No save recorded." : "没有保存记录。");
  }
  const LauncherRun run = RunOn(*set, "history", {"--json"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // The key has to be there with an empty array. A missing key would read as null, which is not
  // equal to json::array().
  EXPECT_EQ(json::parse(run.out)["entries"], json::array());
  // Checked after all three reads, so a table created by any of them would be found.
  EXPECT_FALSE(contracts::JournalTableExists(*set->Open()));
}

// An empty database, or one of another program, holds no account set and so
// no journal to be empty: history says so and exits 2, as check and show do.
TEST_P(HistoryCommandTest, ADatabaseThatIsNoAccountSetIsNoEmptyJournal) {
  auto empty = TestAccountSet::Create(GetParam(), /*withSchema=*/false);
  for (const bool other : {false, true}) {
    SCOPED_TRACE(other ? "another program's database" : "an empty database");
    if (other) empty->Open()->Execute("CREATE TABLE notes (id integer, body text)");
    const LauncherRun run = RunOn(*empty, "history", {"--lang", "en"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.out, Not(HasSubstr("No save recorded")));
    EXPECT_THAT(run.err, HasSubstr("ostrel: Cannot read the save journal: the account set lacks a table the "
                                   "accounting periods need"));
    const LauncherRun document = RunOn(*empty, "history", {"--json", "--lang", "en"});
    EXPECT_EQ(document.exitStatus, 2);
    EXPECT_EQ(json::parse(document.out)["read"], false);
    EXPECT_EQ(RunOn(*empty, "show", {}).exitStatus, 2);
  }
}

// Under a process locale that is not the person's, every text of history is
// in the language of --lang: the count of one save, and an entry that cannot
// be read, told by the journal and by history in that one language.
TEST_P(HistoryCommandTest, OneSaveAndAnUnreadableEntryInThePersonsLanguage) {
  SaveAs("bob", "{\"edit\": [6, 2], \"text\": \"2009-05-20\"}\n{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n");
  if (HasFatalFailure()) return;
  TempFile connect(set->ConnectString() + "\n", ".conn");
  const auto history = [&](const char* locale, const char* language) {
    return RunLauncher({"history", "--connect", "@" + connect.Path(), "--lang", language},
                       {std::string("LANG=") + locale, "LC_ALL=", "LC_MESSAGES="});
  };
  const struct {
    const char* locale;
    const char* language;
    std::string one;
    std::string unreadable;
  } cases[] = {
      {"zh_CN.UTF-8", "en", "1 save recorded.",
       "   An entry of the save journal cannot be read: it is not in the form this program writes."},
      {"C", "chs", "共 1 条保存记录。", "   保存记录中有一条无法读取，它不是本程序写下的格式"},
      {"C", "cht", "共 1 筆儲存記錄。", "   儲存記錄中有一筆無法讀取，它不是本程式寫下的格式"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun run = history(row.locale, row.language);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.OutLines().back(), row.one);
  }
  // A second save, then the first one's row broken: the second is still told,
  // and the first is named with why it cannot be read.
  SaveAs("amy", "{\"click\": \"cmdOK\"}\n");
  if (HasFatalFailure()) return;
  set->Open()->Execute("UPDATE t_PeriodJournal SET FPeriods = 'not a list' WHERE FEntryID = 1");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun run = history(row.locale, row.language);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(row.unreadable));
    EXPECT_THAT(run.out, HasSubstr(" amy"));
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("journal entry unreadable")));
  }
  const json document = json::parse(RunOn(*set, "history", {"--json", "--lang", "en"}).out);
  ASSERT_EQ(document["entries"].size(), 2u) << document.dump();
  EXPECT_TRUE(document["entries"][0]["unreadable"].is_null());
  EXPECT_EQ(document["entries"][1]["id"], 1);
  EXPECT_THAT(document["entries"][1]["unreadable"].get<std::string>(),
              HasSubstr("not in the form this program writes"));
}

INSTANTIATE_TEST_SUITE_P(Engines, HistoryCommandTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

TEST(HistoryCommandLine, HelpAndUsageErrors) {
  const LauncherRun help = RunLauncher({"history", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: ostrel history [PATH | --connect CONN]"));
  EXPECT_THAT(RunLauncher({"--help"}).out, HasSubstr("  history "));
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"history", "--year", "09"}, "--year takes a year from 100 to 9999"},
      {{"history", "--year", "2009", "--year", "2010"}, "--year is given twice"},
      {{"history", "--format", "csv"}, "history: unknown option --format"},
      {{"history", "a.db", "--connect", "env"}, "history: give PATH or --connect, not both"},
      {{"history", "a.db", "--head", std::string(64, 'a')}, "history: --head is only used with --verify"},
      {{"history", "a.db", "--verify", "--head", "abc"}, "--head needs a digest of 64 hexadecimal digits"},
      {{"history", "a.db", "--verify", "--head", std::string(63, 'a') + "g"}, "--head needs a digest of 64"},
      {{"history", "a.db", "--verify", "--year", "2009"}, "--verify checks the whole journal"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const LauncherRun run = RunLauncher(row.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(row.err));
  }
}

}  // namespace
}  // namespace ostrel::testing
