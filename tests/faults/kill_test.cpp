// Saves killed at random moments: the launcher `ostrel` runs the whole save
// headless from a script (a person types a start date, presses OK and answers
// the success box) on an account set with 300,000 balance rows. After a
// random delay, from the second half of the dialog's opening to the end of a
// timed whole run, the launcher gets SIGKILL; on PostgreSQL every other round
// the server crashes instead (the postmaster and its backends get SIGKILL)
// and is started again. After every kill the account set is as before the
// save or as the save leaves it, its invariants hold, and the same save run
// again succeeds and leaves nothing behind. A save the launcher reported as
// done before the server crashed must still be there after the restart.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "launcher_save.h"
#include "private_pg_server.h"
#include "snapshot.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr int kBalanceRows = 300000;
constexpr auto kRunLimit = std::chrono::seconds(120);

// Rounds per engine; on PostgreSQL half of them crash the server.
int Rounds(Engine engine) {
  const char* value = std::getenv("OSTREL_KILL_ROUNDS");
  if (value != nullptr && *value != '\0') return std::atoi(value);
  return engine == Engine::SQLite ? 200 : 40;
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

// Every round moves period 3 of 2008 to another day, never the 1st, so that
// each save changes the dates and none gives calendar months again.
std::string DateOf(int round) {
  char date[16];
  std::snprintf(date, sizeof date, "2008-03-%02d", 2 + round % 26);
  return date;
}

// The save as a person does it. The account set starts with calendar months,
// where the grid is locked: the first save unticks chkMonth; every later one
// finds it unticked, since no save gives calendar months back.
std::string SaveScript(const std::string& date, bool calendarMonths) {
  std::string script;
  if (calendarMonths) script += "{\"click\": \"chkMonth\"}\n";
  script += "{\"edit\": [4, 2], \"text\": \"" + date + "\"}\n";
  script += "{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n";
  return script;
}

// Sets one environment variable for the object's life.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

enum class Victim { Launcher, Server };

struct Tally {
  int rounds = 0;
  int kills = 0;
  int finishedFirst = 0;  // the save had ended before its kill
  int keptOld = 0;
  int tookNew = 0;
  int inconsistent = 0;
  int leftovers = 0;
  int lostAfterSuccess = 0;  // reported as saved, gone after the server's restart
  int journalOff = 0;        // a journal entry without its save, or a save without its entry
  std::map<int, int> exits;  // how the launcher ended when the server crashed under it

  std::string Report() const {
    return std::to_string(kills) + " kills, " + std::to_string(inconsistent) + " inconsistent, " +
           std::to_string(leftovers) + " leftovers";
  }
};

class KillTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam());
    if (GetParam() == Engine::PostgreSQL) {
      // A server of the test's own: the crashes must not reach the shared
      // one, which other tests use at the same time.
      server = PrivatePgServer::Start();
      serverEnvironment.emplace("OSTREL_TEST_PG", server->ConnectString());
    }
    set = TestAccountSet::Create(GetParam());
    FillDemo(*set);
  }

  // Leftovers after a save that ran to its end: a work table, a journal
  // file.
  int Leftovers(contracts::Connection& connection) {
    int found = 0;
    auto work =
        connection.Query(GetParam() == Engine::SQLite ? "SELECT 1 FROM sqlite_master WHERE lower(name) = 'perioddate'"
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

  struct TimedRun {
    std::optional<int> code;
    std::string problem;  // SaveProblem's answer
    int64_t us = 0;
  };
  TimedRun RunToEnd(const std::string& script, bool datesChange = true) {
    TimedRun run;
    const auto started = std::chrono::steady_clock::now();
    LauncherSave save(set->ConnectString(), script);
    run.code = save.Child().WaitFor(kRunLimit);
    run.us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    run.problem = SaveProblem(run.code, save.Child().Output(), save.Errors(), datesChange);
    return run;
  }

  // A launcher killed after it sent COMMIT leaves the server finishing that
  // commit on its own; the state is old or new only once the killed
  // session's backend has gone, so the snapshot waits for that.
  void AwaitOtherSessionsGone() {
    auto connection = set->Open();
    for (int i = 0; i < 500; ++i) {
      auto rs = connection->Query(
          "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
          "AND backend_type = 'client backend'");
      if (rs->Field(0).ToText() == "0") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the killed launcher's session is still on the server after 5 s";
  }

  // Members go in reverse: the account set's database is dropped while its
  // server still runs and OSTREL_TEST_PG still names it.
  std::optional<ScopedEnvironment> serverEnvironment;
  std::unique_ptr<PrivatePgServer> server;
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(KillTest, KilledSaveLeavesTheOldOrTheNewState) {
  // The first save unticks chkMonth and adds the check column; the runs
  // timed after it are what every round does: the opening alone (the dialog
  // closed at once) and a whole save, each the median of three.
  ASSERT_EQ(RunToEnd(SaveScript(DateOf(0), true)).problem, "");
  std::vector<int64_t> openings;
  std::vector<int64_t> wholes;
  for (int i = 0; i < 3; ++i) {
    const TimedRun opening = RunToEnd("{\"click\": \"cmdCancel\"}\n", false);
    ASSERT_EQ(opening.code, 1) << opening.problem;
    openings.push_back(opening.us);
    const TimedRun whole = RunToEnd(SaveScript("2008-03-" + std::to_string(28 + i % 2), false));
    ASSERT_EQ(whole.problem, "");
    wholes.push_back(whole.us);
  }
  std::sort(openings.begin(), openings.end());
  std::sort(wholes.begin(), wholes.end());
  const int64_t openingUs = openings[1];
  const int64_t wholeUs = wholes[1];
  std::cout << "[ faults ] " << EngineName(GetParam()) << " one launcher run saving over " << kBalanceRows
            << " balance rows takes " << wholeUs / 1000 << " ms, of which opening the dialog " << openingUs / 1000
            << " ms" << std::endl;

  // Kills fall anywhere from the second half of the opening to the end of a
  // whole run, so that most of them strike the save itself.
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> delay(openingUs / 2, std::max(wholeUs, openingUs));
  const int rounds = Rounds(GetParam());
  Tally launcherKills;
  Tally serverKills;
  AccountSnapshot before = TakeSnapshot(*set->Open());
  for (int round = 1; round <= rounds; ++round) {
    const Victim victim = server != nullptr && round % 2 == 0 ? Victim::Server : Victim::Launcher;
    SCOPED_TRACE("round " + std::to_string(round) + (victim == Victim::Server ? ", server killed" : ""));
    Tally& tally = victim == Victim::Server ? serverKills : launcherKills;
    ++tally.rounds;
    const std::string date = DateOf(round);

    bool reportedSaved = false;
    {
      LauncherSave save(set->ConnectString(), SaveScript(date, false));
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      if (victim == Victim::Launcher) {
        save.Child().Kill();
        save.Child().Wait() == -SIGKILL ? ++tally.kills : ++tally.finishedFirst;
        if (GetParam() == Engine::PostgreSQL) AwaitOtherSessionsGone();
      } else {
        save.Child().WaitFor(std::chrono::milliseconds(0)) ? ++tally.finishedFirst : ++tally.kills;
        server->Crash();
        // The launcher meets the lost connection: it must end by itself and
        // must not call the save done unless the commit came back.
        const auto code = save.Child().WaitFor(kRunLimit);
        ASSERT_TRUE(code.has_value()) << "the launcher hangs after the server's crash:\n" << save.Child().Output();
        ++tally.exits[*code];
        const std::string problem = CrashOutcomeProblem(*code, save.Child().Output(), save.Errors());
        if (!problem.empty()) ADD_FAILURE() << problem;
        reportedSaved = SaveProblem(code, save.Child().Output(), save.Errors()).empty();
        server->Restart();
      }
    }

    auto connection = set->Open();
    const AccountSnapshot killed = TakeSnapshot(*connection);
    for (const auto& problem : CheckInvariants(*connection, 12)) ADD_FAILURE() << problem;
    connection.reset();

    {
      LauncherSave retry(set->ConnectString(), SaveScript(date, false));
      const auto code = retry.Child().WaitFor(kRunLimit);
      ASSERT_EQ(SaveProblem(code, retry.Child().Output(), retry.Errors(), killed == before), "") << "the retry failed";
    }
    connection = set->Open();
    const AccountSnapshot after = TakeSnapshot(*connection);
    tally.leftovers += Leftovers(*connection);
    if (killed == before) {
      ++tally.keptOld;
    } else if (killed == after) {
      ++tally.tookNew;
    } else {
      ++tally.inconsistent;
      ADD_FAILURE() << "mixed state:\n" << killed.Difference(before);
    }
    // A journal entry exists exactly when the killed save committed; the
    // retry always commits one (with nothing to change, it still saves).
    if (killed.journalEntries != before.journalEntries + (killed == before ? 0 : 1) ||
        after.journalEntries != killed.journalEntries + 1) {
      ++tally.journalOff;
      ADD_FAILURE() << "journal entries: " << before.journalEntries << " before the round, " << killed.journalEntries
                    << " after the kill, " << after.journalEntries << " after the retry";
    }
    if (reportedSaved && !(killed == after)) {
      ++tally.lostAfterSuccess;
      ADD_FAILURE() << "the launcher reported the save as done, the restarted server lost it";
    }
    before = after;
  }

  for (const auto& [victim, tally] : {std::pair{"launcher killed", launcherKills}, {"server killed", serverKills}}) {
    if (tally.rounds == 0) continue;
    const std::string report = tally.Report();
    std::cout << "[ faults ] " << EngineName(GetParam()) << " (" << victim << ") " << report << " ("
              << tally.finishedFirst << " of " << tally.rounds << " saves ended before their kill; " << tally.keptOld
              << " left the old state, " << tally.tookNew << " the new)";
    if (!tally.exits.empty()) {
      std::cout << "; the launcher after the crash:";
      for (const auto& [code, count] : tally.exits) std::cout << " exit " << code << " x" << count;
    }
    std::cout << std::endl;
    RecordProperty(std::string("kills, ") + victim, report);
    // Kills must land while the run is under way, or the rounds prove little.
    // Runs vary in length, so a share of them ends before its kill; a
    // handful of rounds (OSTREL_KILL_ROUNDS) is too few to judge.
    if (tally.rounds >= 10) {
      EXPECT_GT(tally.kills, tally.rounds / 3) << victim;
    }
    EXPECT_EQ(tally.inconsistent, 0) << victim;
    EXPECT_EQ(tally.leftovers, 0) << victim;
    EXPECT_EQ(tally.lostAfterSuccess, 0) << victim;
    EXPECT_EQ(tally.journalOff, 0) << victim;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, KillTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
