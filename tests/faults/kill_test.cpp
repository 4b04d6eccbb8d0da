// Saves killed at random moments: the scripted saver runs the whole save on a
// demo account set with 300,000 balance rows and gets SIGKILL after a random
// delay within the save's measured duration. After every kill the account set
// is as before the save or as the save leaves it, its invariants hold, and
// the same save run again succeeds and leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "child_process.h"
#include "snapshot.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr int kBalanceRows = 300000;

int Rounds(Engine engine) {
  const char* value = std::getenv("OSTREL_KILL_ROUNDS");
  if (value != nullptr && *value != '\0') return std::atoi(value);
  return engine == Engine::SQLite ? 200 : 30;
}

void FillDemo(TestAccountSet& set) {
  set.AddCalendarYear(2008);
  set.AddCalendarYear(2009);
  set.SetProfile("GL", "StartYear", "2008");
  set.SetProfile("GL", "StartPeriod", "1");
  auto connection = set.Open();
  if (set.GetEngine() == Engine::SQLite) {
    connection->Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO ICBal (FYear, FPeriod, FAccountID) SELECT 2009, i % 12 + 1, i FROM n",
        {kBalanceRows});
  } else {
    connection->Execute(
        "INSERT INTO ICBal (FYear, FPeriod, FAccountID) SELECT 2009, i % 12 + 1, i FROM generate_series(1, ?) AS i",
        {kBalanceRows});
  }
}

std::string DateOf(int round) {
  char date[16];
  std::snprintf(date, sizeof date, "2008-03-%02d", 2 + round % 26);
  return date;
}

class KillTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    set = TestAccountSet::Create(GetParam());
    FillDemo(*set);
  }

  int Save(const std::string& date, std::string* output = nullptr) {
    ChildProcess child(SaverArgs(set->Context(), set->ConnectString(), 4, date, 0));
    const int code = child.Wait();
    if (output != nullptr) *output = child.Output();
    return code;
  }

  // Leftovers after a save that ran to its end: a work table, a journal
  // file.
  int Leftovers(contracts::Connection& connection) {
    int found = 0;
    auto work = connection.Query(GetParam() == Engine::SQLite
                                     ? "SELECT 1 FROM sqlite_master WHERE lower(name) = 'perioddate'"
                                     : "SELECT 1 FROM pg_class WHERE oid = to_regclass('perioddate')");
    if (!work->Eof()) {
      ADD_FAILURE() << "work table left over";
      ++found;
    }
    if (GetParam() == Engine::SQLite) {
      const auto path = set->ConnectString().substr(set->ConnectString().find("Data Source=") + 12);
      if (std::filesystem::exists(path + "-journal")) {
        ADD_FAILURE() << "journal left over";
        ++found;
      }
    }
    return found;
  }

  std::unique_ptr<TestAccountSet> set;
};

TEST_P(KillTest, KilledSaveLeavesTheOldOrTheNewState) {
  const auto started = std::chrono::steady_clock::now();
  std::string output;
  ASSERT_EQ(Save(DateOf(0), &output), 0) << output;
  const auto duration = std::chrono::steady_clock::now() - started;
  const auto durationUs = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  std::cout << "[ faults ] " << EngineName(GetParam()) << " one save of " << kBalanceRows
            << " balance rows takes " << durationUs / 1000 << " ms" << std::endl;

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> delay(0, durationUs);
  const int rounds = Rounds(GetParam());
  int kills = 0;
  int inconsistent = 0;
  int leftovers = 0;
  int finishedFirst = 0;
  AccountSnapshot before = TakeSnapshot(*set->Open());
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string date = DateOf(round);

    {
      ChildProcess child(SaverArgs(set->Context(), set->ConnectString(), 4, date, 0));
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      child.Kill();
      if (child.Wait() == -SIGKILL) {
        ++kills;
      } else {
        ++finishedFirst;
      }
    }

    auto connection = set->Open();
    const AccountSnapshot killed = TakeSnapshot(*connection);
    for (const auto& problem : CheckInvariants(*connection, 12)) ADD_FAILURE() << problem;
    connection.reset();

    ASSERT_EQ(Save(date, &output), 0) << "the retry failed: " << output;
    connection = set->Open();
    const AccountSnapshot after = TakeSnapshot(*connection);
    leftovers += Leftovers(*connection);
    if (!(killed == before) && !(killed == after)) {
      ++inconsistent;
      ADD_FAILURE() << "mixed state:\n" << killed.Difference(before);
    }
    before = after;
  }
  const std::string report = std::to_string(kills) + " kills, " + std::to_string(inconsistent) + " inconsistent, " +
                             std::to_string(leftovers) + " leftovers";
  std::cout << "[ faults ] " << EngineName(GetParam()) << " " << report << " (" << finishedFirst
            << " saves ended before their kill)" << std::endl;
  RecordProperty("kills", report);
  EXPECT_GT(kills, rounds / 2);
  EXPECT_EQ(inconsistent, 0);
  EXPECT_EQ(leftovers, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, KillTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
