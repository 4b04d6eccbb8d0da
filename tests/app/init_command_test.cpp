#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_data.h"
#include "contracts/database.h"
#include "launcher_run.h"
#include "platform/date.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;

// Reads the first column of the first row, so the statement has to return a row. COUNT, MIN and
// MAX without GROUP BY do so even on an empty table.
int32_t Count(contracts::Connection& connection, const std::string& sql) {
  return static_cast<int32_t>(connection.Query(sql)->Field(0).ToDouble());
}

TEST(InitCommand, DemoStoresThreeCalendarYearsTheLedgerStartAndBalances) {
  const TempFolder dir("ostrel-init");
  const std::string path = dir.File("demo.db");

  LauncherRun run = RunLauncher({"init", path, "--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  // The demo data hangs on the current year. In 2026 it covers 2025 to 2027, which gives 3 times
  // 12 = 36 periods, and the ledger starts in 2025.
  const int year = platform::Date::Today().Year();
  auto connection = contracts::OpenConnection("Provider=SQLite;Data Source=" + path);
  EXPECT_EQ(Count(*connection, "SELECT COUNT(*) FROM t_PeriodDate"), 36);
  EXPECT_EQ(Count(*connection, "SELECT MIN(FYear) FROM t_PeriodDate"), year - 1);
  EXPECT_EQ(Count(*connection, "SELECT MAX(FYear) FROM t_PeriodDate"), year + 1);
  auto feb = connection->Query("SELECT FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? AND FPeriod = 2", {year});
  EXPECT_EQ(feb->Field(0).ToText().substr(0, 10), std::to_string(year) + "-02-01");
  // Day 0 of March is the last day of February, so the check holds in leap years and others alike.
  EXPECT_EQ(feb->Field(1).ToText().substr(0, 10), platform::DateToText(platform::Date::FromYmd(year, 3, 0)));
  auto startYear =
      connection->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = 'StartYear'");
  EXPECT_EQ(startYear->Field(0).ToText(), std::to_string(year - 1));
  EXPECT_EQ(Count(*connection, "SELECT COUNT(*) FROM ICBal"), app::kDemoBalanceRows);
  // Closes the test's own connection before the file is measured and the second init runs, so
  // neither meets an open database.
  connection.reset();

  // A second init leaves the account set exactly as it was.
  const auto size = std::filesystem::file_size(path);
  LauncherRun again = RunLauncher({"init", path});
  EXPECT_EQ(again.exitStatus, 2);
  EXPECT_THAT(again.err, HasSubstr("never overwritten"));
  EXPECT_EQ(std::filesystem::file_size(path), size);
}

// A connection string given as PATH (the --connect forgotten) would become a
// file named after it, password included, and be printed.
TEST(InitCommand, PathThatLooksLikeAConnectionStringIsRefusedWithoutRepeatingIt) {
  const TempFolder folder("ostrel-init-conn");
  TempFile script("{\"click\": \"cmdCancel\"}\n");
  // The keys are tried as usually written, in lower case with blanks around the '=', and with only
  // Data Source after a separator. As the folder is put in front, the first key never stands at
  // the very start of the argument.
  for (const std::string tail :
       {"Provider=PostgreSQL;Host=h;Database=d;User ID=u;Password=Pw-9c2e",
        "provider = sqlite;data source=x.db;Password=Pw-9c2e", "x;Data Source =y;Password=Pw-9c2e"}) {
    SCOPED_TRACE(tail);
    const std::string path = (folder.Path() / tail).string();
    for (const auto& args :
         {std::vector<std::string>{"init", path}, std::vector<std::string>{"open", path, "--script", script.Path()}}) {
      LauncherRun run = RunLauncher(args);
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_THAT(run.err, HasSubstr("--connect"));
      // Both streams are searched, since the password must not appear in either.
      EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr("Pw-9c2e")));
    }
  }
  EXPECT_TRUE(folder.Names().empty());
}

// A PATH that reads as key=value pairs joined by ';' is a connection string
// typed where the path belongs, the password or a misspelt key in it: no
// command shows it or creates a file of that name. "./" reaches a real file.
TEST(InitCommand, PathThatReadsAsKeyValuePairsIsNeitherShownNorCreated) {
  const TempFolder folder("ostrel-init-pairs");
  TempFile script("{\"click\": \"cmdCancel\"}\n");
  const std::string secret = "Tr0ub4dor";
  for (const std::string& path :
       {"Host=db;Database=a;User ID=u;Password=" + secret + "}x", "Server=db;Pwd=" + secret + "}x",
        "User ID=u;Passwrd=" + secret, "Password=" + secret, " Host = db ; User ID = u ; Pwd = " + secret,
        "Database=a;Passwrd=" + secret + ";", "Host=/run/db;uid=u;pw=" + secret}) {
    for (const auto& args :
         {std::vector<std::string>{"init", path}, std::vector<std::string>{"init", path, "--demo"},
          std::vector<std::string>{"open", path, "--script", script.Path()},
          std::vector<std::string>{"check", path, "--json"}, std::vector<std::string>{"show", path, "--format", "csv"},
          std::vector<std::string>{"history", path}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const LauncherRun run = RunLauncherIn(folder.Path().string(), args);
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_THAT(run.err, HasSubstr("./NAME"));
      EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr(secret)));
    }
  }
  EXPECT_TRUE(folder.Names().empty());

  const std::string real = "./User ID=u;Passwrd=x";
  const LauncherRun init = RunLauncherIn(folder.Path().string(), {"init", real, "--demo"});
  EXPECT_EQ(init.exitStatus, 0) << init.err;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"User ID=u;Passwrd=x"});
  const LauncherRun check = RunLauncherIn(folder.Path().string(), {"check", real, "--lang", "en"});
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  EXPECT_THAT(check.out, HasSubstr("The account set is consistent."));
}

// Paths that need quoting in a connection string are created and opened
// alike; a '}', which a login context cannot carry, is refused by both with
// that reason, before anything is created.
TEST(InitCommand, PathsWithSeparatorsBracesQuotesOrEdgeBlanksInitAndOpen) {
  const TempFolder folder("ostrel-init-paths");
  TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");
  // Each name holds something that matters to a connection string: a separator, an opening brace,
  // a quote or a blank at the edge. The last name combines several and looks like a second Data
  // key.
  for (const std::string name :
       {"a;b.db", "a=b.db", "{a.db", " lead.db", "trail.db ", "say \"x\".db", "it's.db", "a;Data=b {c.db"}) {
    SCOPED_TRACE(name);
    const std::string path = (folder.Path() / name).string();
    LauncherRun init = RunLauncher({"init", path, "--demo"});
    ASSERT_EQ(init.exitStatus, 0) << init.err;
    ASSERT_TRUE(std::filesystem::exists(path));
    LauncherRun open = RunLauncher({"open", path, "--lang", "chs", "--script", script.Path()});
    // The script ends with cmdCancel, and a cancelled dialog exits with 1, so 1 is the expected
    // result here and 0 would be wrong.
    EXPECT_EQ(open.exitStatus, 1) << open.err;
    EXPECT_THAT(open.out, ::testing::Not(HasSubstr("msgbox"))) << open.out;
    // The year before this one is the first demo year. Seeing it in the dump shows that open
    // reached the file init had filled, not another one.
    EXPECT_THAT(open.out, HasSubstr(std::to_string(platform::Date::Today().Year() - 1))) << "no years shown";
  }
  // Taken after the accepted names and before the refused ones, so the comparison at the end shows
  // any file the refused ones add.
  const std::vector<std::string> created = folder.Names();
  for (const std::string name : {"a}b.db", "x}"}) {
    SCOPED_TRACE(name);
    const std::string path = (folder.Path() / name).string();
    for (const auto& args :
         {std::vector<std::string>{"init", path}, std::vector<std::string>{"open", path, "--script", script.Path()}}) {
      LauncherRun run = RunLauncher(args);
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_THAT(run.err, HasSubstr("holds '}', which a login context cannot carry"));
    }
  }
  EXPECT_EQ(folder.Names(), created);
}

TEST(InitCommand, UsageErrorsExitTwoWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"init"},
      {"init", "a.db", "--connect", "x"},
      {"open", "--lang", "fr", "a.db"},
      {"open", "a.db", "--context", "x"},
      {"open", "--connect"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    LauncherRun run = RunLauncher(args, {"OSTREL_CONNECT="});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  for (const char* command : {"init", "open"}) {
    LauncherRun help = RunLauncher({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, HasSubstr(std::string("Usage: ostrel ") + command));
  }
  EXPECT_THAT(RunLauncher({"--version"}).out, HasSubstr("ostrel 3.0.0"));
}

}  // namespace
}  // namespace ostrel::testing
