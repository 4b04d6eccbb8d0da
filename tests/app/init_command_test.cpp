#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "support/account_sets.h"
#include "app/demo_data.h"
#include "contracts/database.h"
#include "launcher_run.h"
#include "platform/date.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;

int32_t Count(contracts::Connection& connection, const std::string& sql) {
  return static_cast<int32_t>(connection.Query(sql)->Field(0).ToDouble());
}

TEST(InitCommand, DemoStoresThreeCalendarYearsTheLedgerStartAndBalances) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ostrel-init-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "demo.db").string();

  LauncherRun run = RunLauncher({"init", path, "--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const int year = platform::Date::Today().Year();
  auto connection = contracts::OpenConnection("Provider=SQLite;Data Source=" + path);
  EXPECT_EQ(Count(*connection, "SELECT COUNT(*) FROM t_PeriodDate"), 36);
  EXPECT_EQ(Count(*connection, "SELECT MIN(FYear) FROM t_PeriodDate"), year - 1);
  EXPECT_EQ(Count(*connection, "SELECT MAX(FYear) FROM t_PeriodDate"), year + 1);
  auto feb = connection->Query("SELECT FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? AND FPeriod = 2",
                               {year});
  EXPECT_EQ(feb->Field(0).ToText().substr(0, 10), std::to_string(year) + "-02-01");
  EXPECT_EQ(feb->Field(1).ToText().substr(0, 10),
            platform::DateToText(platform::Date::FromYmd(year, 3, 0)));
  auto startYear = connection->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = 'StartYear'");
  EXPECT_EQ(startYear->Field(0).ToText(), std::to_string(year - 1));
  EXPECT_EQ(Count(*connection, "SELECT COUNT(*) FROM ICBal"), app::kDemoBalanceRows);
  connection.reset();

  // A second init leaves the account set exactly as it was.
  const auto size = std::filesystem::file_size(path);
  LauncherRun again = RunLauncher({"init", path});
  EXPECT_EQ(again.exitStatus, 2);
  EXPECT_THAT(again.err, HasSubstr("never overwritten"));
  EXPECT_EQ(std::filesystem::file_size(path), size);
  std::filesystem::remove_all(dir);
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
    EXPECT_THAT(help.out, HasSubstr(std::string("usage: ostrel ") + command));
  }
  EXPECT_THAT(RunLauncher({"--version"}).out, HasSubstr("ostrel 3.0.0"));
}

}  // namespace
}  // namespace ostrel::testing
