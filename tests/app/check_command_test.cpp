// `ostrel check` through the real launcher on real account sets of both
// engines: a consistent one, one broken account set per rule, the notices
// that leave the exit status 0, and the account sets it cannot check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "account_set_commands.h"
#include "contracts/connection_string.h"
#include "contracts/dialect.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// Parameterized by engine: GetParam() tells each test which one to create its account set on.
class CheckCommandTest : public EngineTest {};

// Rewrites the balance check constraint with the given multiplier, using the SQL of the engine's
// own dialect. A multiplier that differs from PeriodCount, such as 13 against 12, is what rule 4
// reports.
void RebuildBalanceCheck(const TestAccountSet& set, int32_t multiplier) {
  auto connection = set.Open();
  connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, multiplier));
}

// Parses what the launcher wrote to stdout. Text that is not JSON fails the test but does not end
// it: the empty object returned lets the callers' value() lookups fall back to their defaults
// instead of throwing.
json Report(const LauncherRun& run) {
  try {
    return json::parse(run.out);
  } catch (const json::exception& error) {
    ADD_FAILURE() << "not JSON: " << error.what() << "\n" << run.out << run.err;
    return json::object();
  }
}

TEST_P(CheckCommandTest, ConsistentAccountSetExitsZeroInEveryForm) {
  auto set = ConsistentAccountSet(GetParam());
  const LauncherRun chs = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(chs.exitStatus, 0) << chs.out << chs.err;
  EXPECT_THAT(chs.out, HasSubstr("账套一致。"));
  // This word leads every notice the tests below look for, so its absence shows that the report
  // has none.
  EXPECT_THAT(chs.out, Not(HasSubstr("提示")));

  const LauncherRun en = RunOn(*set, "check", {"--lang", "en"});
  EXPECT_EQ(en.exitStatus, 0);
  EXPECT_THAT(en.out, HasSubstr("The account set is consistent."));

  const LauncherRun cht = RunOn(*set, "check", {"--lang", "cht"});
  EXPECT_EQ(cht.exitStatus, 0);
  EXPECT_THAT(cht.out, HasSubstr("帳套一致。"));

  const LauncherRun tool = RunOn(*set, "check", {"--json"});
  EXPECT_EQ(tool.exitStatus, 0);
  const json report = Report(tool);
  // The defaults of these two flags are the opposite of what is expected, so a missing key fails
  // the test too.
  EXPECT_EQ(report.value("checked", false), true);
  EXPECT_EQ(report.value("consistent", false), true);
  EXPECT_EQ(report.value("findings", json::array()).size(), 0u);
  EXPECT_EQ(report.value("notices", json::array()).size(), 0u);
}

TEST_P(CheckCommandTest, OneBrokenAccountSetPerRule) {
  struct Case {
    const char* name;
    std::function<void(TestAccountSet&)> breakIt;
    int rule;
    json year;  // of the first finding; null for none
    json period;
    const char* chsText;  // key parts of the report in each language
    const char* enText;
    const char* chsTodo = "处理：在“会计期间”对话框中";
  };
  const std::vector<Case> cases = {
      {"a Null start in 2010",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
       },
       1, 2010, 3, "2010年 第3期（无日期 至 2010-03-31）\n   问题：开始日期不是日期",
       "year 2010 period 3 (no date to 2010-03-31)\n   Wrong: the start is not a date", "处理：运行 ostrel repair"},
      {"2010's period 5 ends a day early",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 5",
                           {"2010-05-30 00:00:00"});
       },
       1, 2010, 5, "问题：该期间没有在2010年 第6期（2010-06-01 至 2010-06-30）开始的前一天结束",
       "the period does not end the day before year 2010 period 6 (2010-06-01 to 2010-06-30) starts"},
      {"2009's last period ends inside 2010",
       [](TestAccountSet& s) {
         s.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2009 AND FPeriod = 12",
                           {"2010-01-14 00:00:00"});
       },
       2, 2009, 12,
       "[规则 2] 2009年 第12期（2009-12-01 至 2010-01-14）\n   问题：该期间与2010年 第1期（2010-01-01 至 "
       "2010-01-31）重叠",
       "[rule 2] year 2009 period 12 (2009-12-01 to 2010-01-14)\n   Wrong: the period overlaps year 2010 period 1"},
      {"PeriodCount 0", [](TestAccountSet& s) { s.SetProfile("GL", "PeriodCount", "0"); }, 3, 2009, nullptr,
       "[规则 3] 2009年\n   问题：会计期间数 PeriodCount 为 0，但启用年度存有 12 个会计期间",
       "PeriodCount is 0 but 12 periods are stored for the start year"},
      {"PeriodDates of a fiscal year from April",
       [](TestAccountSet& s) { s.SetProfile("GL", "PeriodDates", "040105010601070108010901100111011201130114011501"); },
       3, 2009, nullptr, "期间日期 PeriodDates 为“040105010601070108010901100111011201130114011501”",
       "PeriodDates is \"040105010601070108010901100111011201130114011501\" but the start year's periods give"},
      {"FCheck rebuilt with 13 where no period 13 is stored", [](TestAccountSet& s) { RebuildBalanceCheck(s, 13); }, 4,
       nullptr, nullptr,
       "[规则 4] 整个账套\n   问题：FCheck 为 FYear*13+FPeriod，但账套没有第13期，应为 FYear*12+FPeriod\n   处理：",
       "[rule 4] the whole account set\n   Wrong: FCheck is FYear*13+FPeriod but no period 13 is stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = ConsistentAccountSet(GetParam());
    c.breakIt(*set);

    const LauncherRun chs = RunOn(*set, "check", {"--lang", "chs"});
    EXPECT_EQ(chs.exitStatus, 1) << chs.err;
    EXPECT_THAT(chs.out, HasSubstr(c.chsText));
    EXPECT_THAT(chs.out, HasSubstr(c.chsTodo));
    EXPECT_THAT(chs.out, Not(HasSubstr("账套一致")));
    const LauncherRun en = RunOn(*set, "check", {"--lang", "en"});
    EXPECT_EQ(en.exitStatus, 1);
    EXPECT_THAT(en.out, HasSubstr(c.enText));
    EXPECT_THAT(en.out, HasSubstr("To do: "));

    const LauncherRun tool = RunOn(*set, "check", {"--json", "--lang", "chs"});
    EXPECT_EQ(tool.exitStatus, 1);
    const json report = Report(tool);
    EXPECT_EQ(report.value("consistent", true), false);
    const json findings = report.value("findings", json::array());
    ASSERT_FALSE(findings.empty()) << tool.out;
    EXPECT_EQ(findings[0].value("rule", 0), c.rule);
    EXPECT_EQ(findings[0]["year"], c.year);
    EXPECT_EQ(findings[0]["period"], c.period);
    for (const json& finding : findings) {
      // Every finding told in the person's language, not the checker's words.
      EXPECT_NE(finding.value("what", ""), finding.value("description", "")) << finding.dump();
      EXPECT_FALSE(finding.value("todo", "").empty());
    }
  }
}

// Notices inform without judging: the account set still counts as consistent and the exit status
// stays 0, in the text and in the JSON form.
TEST_P(CheckCommandTest, GapsAndALeftoverWorkTableAreNoticesThatKeepExitZero) {
  auto set = ConsistentAccountSet(GetParam());
  // With 2010 and 2012 stored, the gap runs from 2011-01-01 to 2011-12-31, which is 365 days since
  // 2011 is no leap year.
  set->AddCalendarYear(2012);  // 2011 left out
  {
    // The inner block lets go of this connection before the launcher opens the same account set.
    auto connection = set->Open();
    connection->Execute(connection->GetDialect().CreateWorkTable());
    // A single row, so that the reported row count of 1 proves the table was read and not merely
    // found.
    connection->Execute("INSERT INTO PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                        {2009, 1, "2009-01-01 00:00:00", "2009-01-31 00:00:00"});
  }
  const LauncherRun chs = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(chs.exitStatus, 0) << chs.out << chs.err;
  EXPECT_THAT(chs.out, HasSubstr("提示：2010年与2012年之间的 365 天（2011-01-01 至 2011-12-31）不属于任何会计期间"));
  EXPECT_THAT(chs.out, HasSubstr("提示：账套中留有工作表 PeriodDate（1 行）"));
  EXPECT_THAT(chs.out, HasSubstr("账套一致。"));

  const json report = Report(RunOn(*set, "check", {"--json", "--lang", "en"}));
  EXPECT_EQ(report.value("consistent", false), true);
  const json notices = report.value("notices", json::array());
  // The checks below index both notices and expect the gap before the work table.
  ASSERT_EQ(notices.size(), 2u) << report.dump(2);
  EXPECT_EQ(notices[0].value("kind", ""), "gap");
  EXPECT_EQ(notices[0].value("yearBefore", 0), 2010);
  EXPECT_EQ(notices[0].value("yearAfter", 0), 2012);
  EXPECT_EQ(notices[0].value("first", ""), "2011-01-01");
  EXPECT_EQ(notices[0].value("last", ""), "2011-12-31");
  EXPECT_EQ(notices[0].value("days", 0), 365);
  EXPECT_EQ(notices[1].value("kind", ""), "workTable");
  EXPECT_EQ(notices[1].value("rows", 0), 1);
  EXPECT_THAT(notices[1].value("text", ""), HasSubstr("work table PeriodDate (1 row(s))"));
}

// PostgreSQL keeps the numbers of dropped columns: a table an older build
// brought near the limit of 1600 is told as a notice, which keeps exit 0;
// one well below it, and SQLite, which keeps none, get no notice.
TEST_P(CheckCommandTest, ABalanceTableCloseToTheColumnLimitIsANotice) {
  auto set = ConsistentAccountSet(GetParam());
  if (GetParam() == Engine::SQLite) {
    set->Open()->ExecuteBatch(
        {{"ALTER TABLE ICBal ADD COLUMN x INTEGER", {}}, {"ALTER TABLE ICBal DROP COLUMN x", {}}});
    EXPECT_EQ(Report(RunOn(*set, "check", {"--json"})).value("notices", json::array()).size(), 0u);
    return;
  }
  // Nine numbers used by the schema; 1430 of 1600 is below nine tenths, 1440 is not.
  const auto drop = [&set](int columns) {
    set->Open()->Execute("DO $$BEGIN FOR i IN 1.." + std::to_string(columns) +
                         " LOOP EXECUTE 'ALTER TABLE ICBal ADD COLUMN x integer'; "
                         "EXECUTE 'ALTER TABLE ICBal DROP COLUMN x'; END LOOP; END$$");
  };
  drop(1421);
  EXPECT_EQ(Report(RunOn(*set, "check", {"--json"})).value("notices", json::array()).size(), 0u);
  drop(10);

  const LauncherRun chs = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(chs.exitStatus, 0) << chs.out << chs.err;
  EXPECT_THAT(chs.out, HasSubstr("提示：ICBal 已用去 1440 个列号，最多 1600 个"));
  EXPECT_THAT(chs.out, HasSubstr("账套一致。"));
  const json report = Report(RunOn(*set, "check", {"--json", "--lang", "en"}));
  EXPECT_EQ(report.value("consistent", false), true);
  const json notices = report.value("notices", json::array());
  ASSERT_EQ(notices.size(), 1u) << report.dump(2);
  EXPECT_EQ(notices[0].value("kind", ""), "columnNumbers");
  EXPECT_EQ(notices[0].value("used", 0), 1440);
  EXPECT_EQ(notices[0].value("limit", 0), 1600);
  EXPECT_THAT(notices[0].value("text", ""), HasSubstr("ICBal has used 1440 column numbers of at most 1600"));
}

TEST_P(CheckCommandTest, AClosedLedgerIsNotHeldToItsEntriesButToTheOtherRules) {
  auto set = ConsistentAccountSet(GetParam());
  // On an open ledger, PeriodDates that disagree with the start year's periods are a rule 3
  // finding, as in the cases above. Closing the ledger turns off that comparison, and a notice
  // says so instead.
  set->SetProfile("GL", "Closed", "1");
  // A save of a closed ledger leaves its entries as they are.
  set->SetProfile("GL", "PeriodDates", "0101");
  const LauncherRun chs = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(chs.exitStatus, 0) << chs.out;
  EXPECT_THAT(chs.out, HasSubstr("提示：总账已结账，总账设置不随保存改写，未与会计期间核对。"));
  const json report = Report(RunOn(*set, "check", {"--json", "--lang", "en"}));
  ASSERT_EQ(report.value("notices", json::array()).size(), 1u) << report.dump(2);
  EXPECT_EQ(report["notices"][0].value("kind", ""), "closedLedger");
  EXPECT_THAT(report["notices"][0].value("text", ""), HasSubstr("Notice: the ledger is closed"));

  // Closing the ledger excuses only its entries. A period without a start still breaks rule 1 and
  // gives exit status 1, and the notice is printed alongside the finding.
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
  const LauncherRun broken = RunOn(*set, "check", {"--lang", "en"});
  EXPECT_EQ(broken.exitStatus, 1);
  EXPECT_THAT(broken.out, HasSubstr("[rule 1] year 2010 period 3"));
  EXPECT_THAT(broken.out, HasSubstr("Notice: the ledger is closed"));
}

TEST_P(CheckCommandTest, ANewAccountSetIsNotYetSetUpRatherThanBroken) {
  // Create() leaves the tables empty: there are no periods and no ledger entries, which gives a
  // notice and exit status 0.
  auto set = TestAccountSet::Create(GetParam());
  const LauncherRun run = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("提示：账套还没有会计期间和总账设置"));
  // A ledger start without any periods is a finding, not a new account set.
  set->SetProfile("GL", "StartYear", "2009");
  const LauncherRun started = RunOn(*set, "check", {"--lang", "chs"});
  EXPECT_EQ(started.exitStatus, 1);
  EXPECT_THAT(started.out, HasSubstr("启用年度没有会计期间"));
}

// Exit status 2 means that no verdict was reached, unlike 1, which reports findings.
TEST_P(CheckCommandTest, AnAccountSetThatCannotBeCheckedExitsTwo) {
  // No tables at all: an account set of another kind or version.
  auto empty = TestAccountSet::Create(GetParam(), false);
  const LauncherRun run = RunOn(*empty, "check", {"--lang", "chs"});
  EXPECT_EQ(run.exitStatus, 2);
  // In the text form the reason goes to stderr; with --json it is the "error" of a report that is
  // still written to stdout.
  EXPECT_THAT(run.err, HasSubstr("无法检查账套：账套缺少会计期间所需的表"));
  const LauncherRun tool = RunOn(*empty, "check", {"--lang", "en", "--json"});
  EXPECT_EQ(tool.exitStatus, 2);
  const json report = Report(tool);
  EXPECT_EQ(report.value("checked", true), false);
  EXPECT_THAT(report.value("error", ""), HasSubstr("Cannot check the account set"));
}

// Repeats every TEST_P of this suite for each engine in AllEngines(); the plain TESTs below run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, CheckCommandTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

// Only PostgreSQL connection strings hold a password.
TEST(CheckCommand, NoOutputShowsThePassword) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  auto set = ConsistentAccountSet(Engine::PostgreSQL);
  contracts::ConnectionSettings settings = contracts::ParseConnectionString(set->ConnectString());
  // The test server trusts its socket, so the password is not looked at there;
  // a database that does not exist makes the refusal.
  settings.password = "Pw-7f3a9-never-shown";
  // Formatted before the database name is replaced below, so this string still points to the
  // existing account set.
  const std::string good = contracts::FormatConnectionString(settings);
  settings.database = "ostrel_no_such_database";
  const std::string bad = contracts::FormatConnectionString(settings);
  for (const std::string& connect : {good, bad}) {
    TempFile file(connect + "\n", ".conn");
    // Both output forms are tried, since each writes its messages in its own way. The option
    // --lang needs a value, which is why "en" is added for it.
    for (const char* form : {"--json", "--lang"}) {
      std::vector<std::string> args = {"check", "--connect", "@" + file.Path(), form};
      if (std::string(form) == "--lang") args.push_back("en");
      const LauncherRun run = RunLauncher(args);
      // The two strings may end differently, but neither may report findings: the account set is
      // consistent, and the missing database cannot be checked at all.
      EXPECT_NE(run.exitStatus, 1);
      // Searches both streams for the leading part of the password only, so a copy cut short after
      // that part is caught too.
      EXPECT_THAT(run.out + run.err, Not(HasSubstr("Pw-7f3a9")));
    }
  }
}

// Covers the ways to name the account set: --connect env, the variable alone and, for SQLite, a
// path. Two further cases name none and must end with exit status 2.
TEST_P(CheckCommandTest, TheAccountSetFromEachSource) {
  auto set = ConsistentAccountSet(GetParam());
  const std::string connect = "OSTREL_CONNECT=" + set->ConnectString();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitStatus;
  };
  // The child inherits the test's environment, so the failing cases set OSTREL_CONNECT to nothing
  // explicitly. Otherwise a value from the developer's shell could make them pass as configured.
  std::vector<Case> cases = {
      {"--connect env", {"check", "--connect", "env"}, {connect}, 0},
      {"neither PATH nor --connect: OSTREL_CONNECT", {"check"}, {connect}, 0},
      {"nothing at all", {"check"}, {"OSTREL_CONNECT="}, 2},
      {"--connect env without the variable", {"check", "--connect", "env"}, {"OSTREL_CONNECT="}, 2},
  };
  // Only a SQLite account set is a file, so only there can the data source serve as the PATH
  // argument.
  if (GetParam() == Engine::SQLite) {
    cases.push_back({"PATH", {"check", contracts::ParseConnectionString(set->ConnectString()).dataSource}, {}, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--lang", "chs"});
    const LauncherRun run = RunLauncher(args, c.env);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // Success is read from stdout and failure from stderr, where the message has to name the
    // variable the person could set.
    EXPECT_THAT(c.exitStatus == 0 ? run.out : run.err, HasSubstr(c.exitStatus == 0 ? "账套一致。" : "OSTREL_CONNECT"));
  }
}

TEST(CheckCommand, UsageErrorsAndHelp) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"check", "a.db", "--connect", "x"},
                                                                                    {"check", "--lang", "fr", "a.db"},
                                                                                    {"check", "--frobnicate"},
                                                                                    {"check", "a.db", "b.db"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const LauncherRun run = RunLauncher(args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const LauncherRun help = RunLauncher({"check", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: ostrel check"));
  EXPECT_THAT(RunLauncher({"--help"}).out, HasSubstr("check"));
}

}  // namespace
}  // namespace ostrel::testing
