// `ostrel repair` through the real launcher on real account sets of both
// engines: broken account sets repaired for real and in a dry run, what is
// refused, the journal entry and its chain, the usage errors and the account
// sets it cannot read; and check's advice that points to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "account_set_commands.h"
#include "app/launcher_texts.h"
#include "app/running_account.h"
#include "contracts/connection_string.h"
#include "contracts/journal_table.h"
#include "contracts/save_scope.h"
#include "localisation/finding_texts.h"
#include "support/account_set_states.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using ::testing::HasSubstr;
using ::testing::Not;

class RepairCommandTest : public EngineTest {};

// Every row of t_PeriodDate as stored, a Null as "NULL": what the repair may
// change, compared before and after.
std::vector<std::string> StoredRows(const TestAccountSet& set) {
  std::vector<std::string> rows;
  auto records =
      set.Open()->Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate ORDER BY FYear, FPeriod");
  for (; !records->Eof(); records->MoveNext()) {
    std::string row;
    for (int i = 0; i < 4; ++i) row += (records->Field(i).IsNull() ? "NULL" : records->Field(i).ToText()) + "|";
    rows.push_back(row);
  }
  return rows;
}

std::size_t JournalEntries(const TestAccountSet& set) {
  auto connection = set.Open();
  return contracts::ReadJournal(*connection).size();
}

std::string FileBytes(const TestAccountSet& set) {
  return ReadAll(contracts::ParseConnectionString(set.ConnectString()).dataSource);
}

void Exec(TestAccountSet& set, const std::string& sql) {
  set.Open()->Execute(sql);
}

// The report between its first line, which names the account set, and its
// last, which alone tells a dry run from a real one.
std::string Body(const std::string& out) {
  const std::size_t begin = out.find('\n');
  const std::size_t end = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  return begin == std::string::npos || end == std::string::npos || end < begin ? std::string()
                                                                               : out.substr(begin + 1, end - begin);
}

TEST_P(RepairCommandTest, BrokenAccountSetsRepairedAndDryRunAlike) {
  struct Case {
    const char* name;
    std::function<void(TestAccountSet&)> breakIt;
    int exitStatus;
    std::vector<std::string> changeLines;  // as the report shows them, in order
    std::size_t refused;
    // (year, period, start, end) stored after the real run, for each repaired row
    std::vector<std::tuple<int, int, std::string, std::string>> repaired;
    bool sqliteOnly = false;
  };
  const std::vector<Case> cases = {
      {"one bad start",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 3");
       },
       0,
       {"2009年 第3期 开始日期：无日期 → 2009-03-01（上一期结束于 2009-02-28）"},
       0,
       {{2009, 3, "2009-03-01", "2009-03-31"}}},
      {"one bad end",
       [](TestAccountSet& s) { Exec(s, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2010 AND FPeriod = 5"); },
       0,
       {"2010年 第5期 结束日期：无日期 → 2010-05-31（下一期开始于 2010-06-01）"},
       0,
       {{2010, 5, "2010-05-01", "2010-05-31"}}},
      {"a bad row at the year boundary, on both sides",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2009 AND FPeriod = 12");
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 1");
       },
       0,
       {"2009年 第12期 结束日期：无日期 → 2009-12-31（本年度第一期开始于 2009-01-01，年度满一年）",
        "2010年 第1期 开始日期：无日期 → 2010-01-01（本年度最后一期结束于 2010-12-31，年度满一年）"},
       0,
       {{2009, 12, "2009-12-01", "2009-12-31"}, {2010, 1, "2010-01-01", "2010-01-31"}}},
      {"a row it cannot determine: the years leave a gap",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 1");
         s.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 12",
                           {"2011-01-31 00:00:00"});
       },
       1,
       {},
       1,
       {}},
      {"two bad rows in a row",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod IN (6, 7)");
       },
       0,
       {"2009年 第6期 开始日期：无日期 → 2009-06-01（上一期结束于 2009-05-31）",
        "2009年 第7期 开始日期：无日期 → 2009-07-01（上一期结束于 2009-06-30）"},
       0,
       {{2009, 6, "2009-06-01", "2009-06-30"}, {2009, 7, "2009-07-01", "2009-07-31"}}},
      {"what it can repaired, an end and the next start left",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 3");
         Exec(s, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2010 AND FPeriod = 6");
         Exec(s, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 7");
       },
       1,
       {"2009年 第3期 开始日期：无日期 → 2009-03-01（上一期结束于 2009-02-28）"},
       2,
       {{2009, 3, "2009-03-01", "2009-03-31"}}},
      {"a text that is no date",
       [](TestAccountSet& s) {
         Exec(s, "UPDATE t_PeriodDate SET FEndDate = 'soon' WHERE FYear = 2009 AND FPeriod = 8");
       },
       0,
       {"2009年 第8期 结束日期：“soon” → 2009-08-31（下一期开始于 2009-09-01）"},
       0,
       {{2009, 8, "2009-08-01", "2009-08-31"}},
       true},
  };
  for (const Case& c : cases) {
    if (c.sqliteOnly && GetParam() != Engine::SQLite) continue;
    SCOPED_TRACE(c.name);
    std::string dryOut;
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "real run");
      auto set = ConsistentAccountSet(GetParam());
      c.breakIt(*set);
      const std::vector<std::string> before = StoredRows(*set);
      const std::string bytes = GetParam() == Engine::SQLite ? FileBytes(*set) : std::string();

      std::vector<std::string> args = {"--lang", "chs"};
      if (dry) args.push_back("--dry-run");
      const LauncherRun run = RunOn(*set, "repair", args);
      EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out << run.err;
      std::size_t at = 0;
      for (const std::string& line : c.changeLines) {
        const std::size_t found = run.out.find(line + "\n", at);
        EXPECT_NE(found, std::string::npos) << line << "\nin\n" << run.out;
        if (found != std::string::npos) at = found;
      }
      if (c.refused > 0) {
        EXPECT_THAT(run.out, HasSubstr("有 " + std::to_string(c.refused) + " 处不能确定，保持原样："));
      } else {
        EXPECT_THAT(run.out, Not(HasSubstr("不能确定")));
      }

      const bool writes = !dry && !c.changeLines.empty();
      if (!writes) {
        EXPECT_EQ(StoredRows(*set), before);
        EXPECT_EQ(JournalEntries(*set), 0u);
        if (GetParam() == Engine::SQLite) {
          EXPECT_EQ(FileBytes(*set), bytes) << "the file changed";
        }
      }
      if (dry) {
        dryOut = run.out;
        if (!c.changeLines.empty()) {
          EXPECT_THAT(run.out, HasSubstr("试运行：将修复"));
        }
        continue;
      }
      // The dry run told what the real run did.
      EXPECT_EQ(Body(run.out), Body(dryOut));
      for (const auto& [year, period, start, end] : c.repaired) {
        EXPECT_EQ(set->StoredStarts(year).at(period - 1), start) << year << "/" << period;
        EXPECT_EQ(set->StoredEnds(year).at(period - 1), end) << year << "/" << period;
      }
      EXPECT_EQ(JournalEntries(*set), writes ? 1u : 0u);
      // check finds none of the dates the repair claimed to fix.
      const LauncherRun check = RunOn(*set, "check", {"--lang", "en"});
      EXPECT_EQ(check.exitStatus, c.refused == 0 ? 0 : 1) << check.out;
      for (const auto& [year, period, start, end] : c.repaired) {
        EXPECT_THAT(check.out,
                    Not(HasSubstr("year " + std::to_string(year) + " period " + std::to_string(period) + " (")))
            << check.out;
      }
    }
  }
}

TEST_P(RepairCommandTest, EachRepairIsOneJournalEntryAndTheChainStaysWhole) {
  auto set = ConsistentAccountSet(GetParam());
  Exec(*set, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 3");
  Exec(*set, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2010 AND FPeriod = 9");
  ASSERT_EQ(RunOn(*set, "repair", {"--lang", "en"}).exitStatus, 0);
  Exec(*set, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2010 AND FPeriod = 12");
  const LauncherRun second = RunOn(*set, "repair", {"--lang", "en"});
  ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
  EXPECT_THAT(second.out, HasSubstr("year 2010 period 12, end: no date → 2010-12-31"));
  EXPECT_THAT(second.out, HasSubstr("1 date(s) repaired and recorded in the save journal"));

  std::vector<contracts::JournalEntry> entries;
  {
    auto connection = set->Open();
    entries = contracts::ReadJournal(*connection);
  }
  ASSERT_EQ(entries.size(), 2u);
  const contracts::JournalEntry& first = entries[1];  // newest first
  EXPECT_EQ(first.user.name, app::RunningAccountName());
  EXPECT_EQ(first.user.id, std::nullopt);
  EXPECT_EQ(first.multiplier, std::nullopt) << "the repair sets no multiplier";
  EXPECT_TRUE(first.profile.empty());
  ASSERT_EQ(first.periods.size(), 2u);
  EXPECT_EQ(first.periods[0].year, 2009);
  EXPECT_EQ(first.periods[0].period, 3);
  ASSERT_TRUE(first.periods[0].before && first.periods[0].after);
  EXPECT_EQ(first.periods[0].before->start, std::nullopt);
  EXPECT_THAT(first.periods[0].after->start.value_or(""), HasSubstr("2009-03-01"));
  EXPECT_EQ(first.periods[0].before->end, first.periods[0].after->end);
  EXPECT_EQ(first.periods[1].year, 2010);
  EXPECT_EQ(first.periods[1].period, 9);
  ASSERT_TRUE(first.periods[1].after);
  EXPECT_THAT(first.periods[1].after->end.value_or(""), HasSubstr("2010-09-30"));
  ASSERT_EQ(entries[0].periods.size(), 1u);
  EXPECT_EQ(entries[0].periods[0].period, 12);

  const LauncherRun verify = RunOn(*set, "history", {"--verify", "--lang", "en"});
  EXPECT_EQ(verify.exitStatus, 0) << verify.out << verify.err;
  // Nothing more to do, and nothing more written.
  const LauncherRun again = RunOn(*set, "repair", {"--lang", "en"});
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_THAT(again.out, HasSubstr("No date needs repairing."));
  EXPECT_EQ(JournalEntries(*set), 2u);
}

TEST_P(RepairCommandTest, ARefusalNamesTheRowWhatIsWrongAndWhatToDo) {
  auto set = ConsistentAccountSet(GetParam());
  Exec(*set, "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FYear = 2010 AND FPeriod = 6");
  Exec(*set, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 7");
  const std::vector<std::string> before = StoredRows(*set);
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    std::vector<std::string> args = {"--lang", "en"};
    if (dry) args.push_back("--dry-run");
    const LauncherRun run = RunOn(*set, "repair", args);
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("1. year 2010 period 6 (2010-06-01 to no date)\n"
                                   "   Wrong: the end is not a date, nor is the start of the period after"));
    EXPECT_THAT(run.out, HasSubstr("2. year 2010 period 7 (no date to 2010-07-31)\n"
                                   "   Wrong: the start is not a date, nor is the end of the period before"));
    EXPECT_THAT(run.out, HasSubstr("To do: until this date is filled in, the \"Accounting Periods\" dialog cannot open "
                                   "the year: enter FEndDate of the row FYear=2010, FPeriod=6 of t_PeriodDate"));
    EXPECT_THAT(run.out, HasSubstr("No date was repaired."));
    EXPECT_EQ(StoredRows(*set), before);
    EXPECT_EQ(JournalEntries(*set), 0u);
  }
  // Once the person has entered one of the two, the other follows from it.
  set->Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 6",
                       {"2010-06-30 00:00:00"});
  const LauncherRun run = RunOn(*set, "repair", {"--lang", "en"});
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_EQ(set->StoredStarts(2010).at(6), "2010-07-01");
}

TEST_P(RepairCommandTest, TheOtherFindingsAreLeftToTheDialog) {
  auto set = ConsistentAccountSet(GetParam());
  set->SetProfile("GL", "PeriodCount", "0");  // and StartPeriod 1 lies outside 1..0
  Exec(*set, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 2");
  const LauncherRun run = RunOn(*set, "repair", {"--lang", "chs"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("提示：ostrel check 还会发现 2 个其他问题"));
  EXPECT_EQ(set->StoredProfile("GL", "PeriodCount"), "0") << "the ledger's entries are the dialog's to write";
  EXPECT_EQ(set->StoredStarts(2009).at(1), "2009-02-01");
}

TEST_P(RepairCommandTest, ASaveUnderWayHoldsTheRepairOffAndNotItsDryRun) {
  auto set = ConsistentAccountSet(GetParam());
  Exec(*set, "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2009 AND FPeriod = 3");
  const std::vector<std::string> before = StoredRows(*set);
  auto other = set->Open();
  {
    contracts::SaveScope save(*other, set->ConnectString());  // the lock a dialog's save holds
    const LauncherRun run = RunOn(*set, "repair", {"--lang", "chs"});
    EXPECT_EQ(run.exitStatus, 2) << run.out;
    EXPECT_THAT(run.err, HasSubstr("无法修复账套：该账套正由其他用户保存，请稍后再试。"));
    const LauncherRun dry = RunOn(*set, "repair", {"--lang", "chs", "--dry-run"});
    EXPECT_EQ(dry.exitStatus, 0) << dry.err;
    EXPECT_THAT(dry.out, HasSubstr("2009年 第3期 开始日期：无日期 → 2009-03-01"));
  }
  EXPECT_EQ(StoredRows(*set), before);
  EXPECT_EQ(JournalEntries(*set), 0u);
}

TEST_P(RepairCommandTest, UsageErrorsAndAccountSetsItCannotReadExitTwo) {
  auto empty = TestAccountSet::Create(GetParam(), false);  // no tables at all
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    std::vector<std::string> args = {"--lang", "en"};
    if (dry) args.push_back("--dry-run");
    const LauncherRun run = RunOn(*empty, "repair", args);
    EXPECT_EQ(run.exitStatus, 2) << run.out;
    EXPECT_THAT(run.err, HasSubstr("Cannot repair the account set: it lacks a table"));
    EXPECT_EQ(run.out, "");
  }
  if (GetParam() != Engine::SQLite) return;
  TempFolder folder;
  const std::string missing = (folder.Path() / "none.db").string();
  const struct {
    std::vector<std::string> args;
    const char* err;
  } usage[] = {
      {{"repair", "--bogus"}, "repair: unknown option --bogus"},
      {{"repair", "a.db", "b.db"}, "PATH is given twice"},
      {{"repair", "a.db", "--connect", "env"}, "repair: give PATH or --connect, not both"},
      {{"repair", "a.db", "--dry-run", "--dry-run"}, "--dry-run is given twice"},
      {{"repair", "a.db", "--lang", "fr"}, "--lang takes chs, en or cht, not fr"},
      {{"repair", missing, "--lang", "en"}, "Cannot repair the account set"},
  };
  for (const auto& row : usage) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const LauncherRun run = RunLauncher(row.args, {"OSTREL_CONNECT="});
    EXPECT_EQ(run.exitStatus, 2) << run.out;
    EXPECT_THAT(run.err, HasSubstr(row.err));
  }
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing file is not created";
  const LauncherRun help = RunLauncher({"repair", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: ostrel repair [PATH | --connect CONN] [--dry-run] [--lang LANG]"));
  EXPECT_THAT(RunLauncher({"--help"}).out, HasSubstr("  repair   "));
}

INSTANTIATE_TEST_SUITE_P(Engines, RepairCommandTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

// check's advice for a row that keeps the dialog from opening its year points
// to repair; every other finding keeps the dialog's advice.
TEST(RepairAdviceTest, CheckPointsToRepairExactlyForTheRowsTheDialogCannotOpen) {
  const app::LauncherTexts chs("chs");
  const app::LauncherTexts en("en");
  const struct {
    periods::Rule rule;
    const char* what;
    bool repair;
  } cases[] = {
      {periods::Rule::YearPeriods, "the start is no date", true},
      {periods::Rule::YearPeriods, "the end is no date", true},
      {periods::Rule::YearPeriods, "the row has no year", true},
      {periods::Rule::YearPeriods, "the row has no period number", true},
      {periods::Rule::YearPeriods, "the year lies outside 100..9999", true},
      {periods::Rule::YearPeriods, "the period ends before it starts", false},
      {periods::Rule::YearPeriods, "the periods are not numbered 1..12: period 4 was expected here", false},
      {periods::Rule::AcrossYears, "the period overlaps year 2010 period 1 (2010-01-01 to 2010-01-31)", false},
      {periods::Rule::LedgerEntries, "the ledger has no StartYear", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const periods::Finding finding{c.rule, 2009, 3, std::nullopt, std::nullopt, c.what};
    const localisation::FindingText told = localisation::TellFinding(finding, chs);
    EXPECT_TRUE(told.known);
    EXPECT_EQ(told.todo.find("ostrel repair") != std::string::npos, c.repair) << told.todo;
    EXPECT_EQ(localisation::TellFinding(finding, en).todo.starts_with("run ostrel repair"), c.repair);
  }
}

}  // namespace
}  // namespace ostrel::testing
