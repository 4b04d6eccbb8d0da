// Saves killed at random moments: the launcher `ostrel` runs the whole save
// headless from a script (a person types a start date or switches the layout
// between 12 and 13 periods, presses OK and answers the success box) on an
// account set with 300,000 balance rows. Half of the rounds watch the
// transcript and strike once the save's transaction has begun, after a random
// delay within that transaction's timed length; the others strike at a random
// moment from the second half of the dialog's opening to the end of a timed
// whole run, so that kills outside the transaction, and crashes after a save
// reported done, happen too. The launcher gets SIGKILL; on PostgreSQL every
// other round the server crashes instead (the postmaster and its backends get
// SIGKILL) and is started again. After every kill the account set is as
// before the save or as the save leaves it, its invariants hold, and the
// same save run again succeeds and leaves nothing behind. A save the launcher
// reported as done before the server crashed must still be there after the
// restart, and one it reported as failed (without an unknown outcome) must
// not be. The transcript's save events tell how many kills struck inside the
// save's transaction.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "launcher_save.h"
#include "private_pg_server.h"
#include "snapshot.h"
#include "support/account_sets.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;

constexpr int kBalanceRows = 300000;
constexpr auto kRunLimit = std::chrono::seconds(120);

// The rounds of an engine are dealt out to shards, each a test of its own
// with its own account set and seed, so that CTest runs them side by side and
// no one test runs for minutes: SQLite 4 shards of 50 rounds, PostgreSQL one
// of 40, half of them server crashes.
struct KillShard {
  Engine engine;
  int shard;  // 1..shards
  int shards;
  int rounds;  // of this shard
};

void PrintTo(const KillShard& shard, std::ostream* os) {
  *os << EngineName(shard.engine) << " shard " << shard.shard << " of " << shard.shards;
}

std::string ShardName(const ::testing::TestParamInfo<KillShard>& info) {
  return EngineName(info.param.engine) + "_" + std::to_string(info.param.shard) + "of" +
         std::to_string(info.param.shards);
}

std::vector<KillShard> Shards() {
  std::vector<KillShard> shards;
  for (const Engine engine : AllEngines()) {
    const int count = engine == Engine::SQLite ? 4 : 1;
    for (int shard = 1; shard <= count; ++shard)
      shards.push_back({engine, shard, count, engine == Engine::SQLite ? 50 : 40});
  }
  return shards;
}

// OSTREL_KILL_ROUNDS sets the rounds of every shard.
int Rounds(const KillShard& shard) {
  const char* value = std::getenv("OSTREL_KILL_ROUNDS");
  if (value != nullptr && *value != '\0') return std::atoi(value);
  return shard.rounds;
}

// The seed of the rounds' draws: OSTREL_KILL_SEED replays a printed one (the
// same kinds of round and delays; where the delays land still depends on the
// machine's pace).
uint32_t Seed() {
  const char* value = std::getenv("OSTREL_KILL_SEED");
  if (value != nullptr && *value != '\0') return static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
  return std::random_device{}();
}

// Transcript lines of the save's stages, as the launcher writes them.
constexpr const char* kBegunLine = "{\"event\":\"save\",\"stage\":\"begun\"}";
constexpr const char* kCommittedLine = "{\"event\":\"save\",\"stage\":\"committed\"}";

// Rounds 4k to 4k + 3 hold each victim with each kind of change once (the
// victims alternate, the kind of change goes in pairs); every other such four
// is aimed at the save's transaction, the rest strike anywhere in the run.
bool Aimed(int round) {
  return round / 4 % 2 == 1;
}

void FillDemo(TestAccountSet& set) {
  set.AddCalendarYears({2008, 2009});
  set.SetProfile("GL", "StartYear", "2008");
  set.SetProfile("GL", "StartPeriod", "1");
  // Non-zero amounts in every row, so that a lost or torn row shows.
  const std::string columns =
      "INSERT INTO ICBal (FYear, FPeriod, FAccountID, FCurrencyID, FBeginBalance, FDebit, FCredit, FEndBalance) "
      "SELECT 2009, i % 12 + 1, i, 1 + i % 2, 1000.25 + i * 7.5, 10.5 * (i % 9), 3.75 * (i % 5), "
      "1000.25 + i * 7.5 + 10.5 * (i % 9) - 3.75 * (i % 5) ";
  auto connection = set.Open();
  if (set.GetEngine() == Engine::SQLite) {
    connection->Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) " + columns + "FROM n",
        {kBalanceRows});
  } else {
    connection->Execute(columns + "FROM generate_series(1, ?) AS i", {kBalanceRows});
  }
}

// A date round moves period 3 of 2008 to another day, never the 1st, so that
// each such save changes the dates and none gives calendar months.
std::string DateOf(int round) {
  char date[16];
  std::snprintf(date, sizeof date, "2008-03-%02d", 2 + round % 26);
  return date;
}

// What a round's save changes: a start date, or the layout (12 <-> 13, which
// rebuilds the check column over every balance row).
enum class Edit { Date, Layout };

// The start year's layout as stored: what the dialog will show when it opens.
struct StoredLayout {
  int periods = 0;
  bool calendarMonths = false;  // twelve periods on the 1st of each month: chkMonth ticked, the grid locked
};

StoredLayout LayoutOf(TestAccountSet& set) {
  auto records = set.Open()->Query("SELECT FStartDate FROM t_PeriodDate WHERE FYear = 2008 ORDER BY FPeriod");
  StoredLayout layout;
  layout.calendarMonths = records->RecordCount() == 12;
  for (; !records->Eof(); records->MoveNext()) {
    ++layout.periods;
    char first[16];
    std::snprintf(first, sizeof first, "2008-%02d-01", layout.periods);
    if (records->Field(0).ToText().rfind(first, 0) != 0) layout.calendarMonths = false;
  }
  return layout;
}

// The save as a person does it, from the layout the dialog will show:
// calendar months are unticked first (their grid is locked); a layout round
// selects `periods` (nothing happens when it is selected already, as in a
// retry after the save had gone through).
std::string SaveScript(Edit edit, const std::string& date, int periods, const StoredLayout& shown) {
  std::string script;
  if (shown.calendarMonths) script += "{\"click\": \"chkMonth\"}\n";
  if (edit == Edit::Layout) {
    script += periods == 13 ? "{\"click\": \"opt13\"}\n" : "{\"click\": \"opt12\"}\n";
  } else {
    script += "{\"edit\": [4, 2], \"text\": \"" + date + "\"}\n";
  }
  script += "{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n";
  return script;
}

enum class Victim { Launcher, Server };

struct Tally {
  int rounds = 0;
  int kills = 0;
  int insideSave = 0;     // the kill struck between the save's begin and its end
  int finishedFirst = 0;  // the save had ended before its kill
  int keptOld = 0;
  int tookNew = 0;
  int inconsistent = 0;
  int leftovers = 0;
  int lostAfterSuccess = 0;      // reported as saved, gone after the server's restart
  int changedAfterNotSaved = 0;  // exit 1 without an unknown outcome, yet the save is there
  int journalOff = 0;            // a journal entry without its save, or a save without its entry
  std::map<int, int> exits;      // how the launcher ended when the server crashed under it
  int unknownOutcomes = 0;       // the crash broke the connection during COMMIT
  int aimed = 0;                 // rounds that struck after the transcript showed the save begun
  int aimedInside = 0;           // of those, the kills that struck inside the transaction

  std::string Report() const {
    return std::to_string(kills) + " kills, " + std::to_string(insideSave) + " inside the save's transaction, " +
           std::to_string(inconsistent) + " inconsistent, " + std::to_string(leftovers) + " leftovers";
  }
};

class KillTest : public ::testing::TestWithParam<KillShard> {
 protected:
  Engine EngineOf() const { return GetParam().engine; }
  std::string Name() const { return ::testing::PrintToString(GetParam()); }

  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(EngineOf());
    if (EngineOf() == Engine::PostgreSQL) {
      // A server of the test's own: the crashes must not reach the shared
      // one, which other tests use at the same time.
      server = PrivatePgServer::Start();
      serverEnvironment.emplace("OSTREL_TEST_PG", server->ConnectString());
    }
    set = TestAccountSet::Create(EngineOf());
    FillDemo(*set);
  }

  // Leftovers after a save that ran to its end: a work table, a journal
  // file.
  int Leftovers(contracts::Connection& connection) {
    int found = 0;
    auto work =
        connection.Query(EngineOf() == Engine::SQLite ? "SELECT 1 FROM sqlite_master WHERE lower(name) = 'perioddate'"
                                                      : "SELECT 1 FROM pg_class WHERE oid = to_regclass('perioddate')");
    if (!work->Eof()) {
      ADD_FAILURE() << "work table left over";
      ++found;
    }
    if (EngineOf() == Engine::SQLite) {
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
    int64_t transactionUs = 0;  // from the transcript's "begun" to its "committed"; 0 without a save
  };
  TimedRun RunToEnd(const std::string& script, bool datesChange = true) {
    TimedRun run;
    const auto started = std::chrono::steady_clock::now();
    LauncherSave save(set->ConnectString(), script);
    // The transcript is written and flushed at each stage, so the moments
    // its lines arrive time the transaction as a round's kill sees it.
    if (save.Child().WaitForOutput(kBegunLine, kRunLimit)) {
      const auto begun = std::chrono::steady_clock::now();
      if (save.Child().WaitForOutput(kCommittedLine, kRunLimit)) {
        run.transactionUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun).count();
      }
    }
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
  std::optional<ScopedEnv> serverEnvironment;
  std::unique_ptr<PrivatePgServer> server;
  std::unique_ptr<TestAccountSet> set;
};

TEST_P(KillTest, KilledSaveLeavesTheOldOrTheNewState) {
  // The first save unticks chkMonth and adds the check column; the runs
  // timed after it are what the rounds do: the opening alone (the dialog
  // closed at once), a whole date save and a whole layout save, each the
  // median of three.
  ASSERT_EQ(RunToEnd(SaveScript(Edit::Date, DateOf(0), 12, LayoutOf(*set))).problem, "");
  std::vector<int64_t> openings;
  std::map<Edit, std::vector<int64_t>> wholes;
  std::map<Edit, std::vector<int64_t>> transactions;
  for (int i = 0; i < 3; ++i) {
    const TimedRun opening = RunToEnd("{\"click\": \"cmdCancel\"}\n", false);
    ASSERT_EQ(opening.code, 1) << opening.problem;
    openings.push_back(opening.us);
    const TimedRun date = RunToEnd(SaveScript(Edit::Date, "2008-03-" + std::to_string(28 + i % 2), 0, LayoutOf(*set)));
    ASSERT_EQ(date.problem, "");
    wholes[Edit::Date].push_back(date.us);
    transactions[Edit::Date].push_back(date.transactionUs);
    const StoredLayout shown = LayoutOf(*set);
    const TimedRun layout = RunToEnd(SaveScript(Edit::Layout, "", shown.periods == 12 ? 13 : 12, shown));
    ASSERT_EQ(layout.problem, "");
    wholes[Edit::Layout].push_back(layout.us);
    transactions[Edit::Layout].push_back(layout.transactionUs);
  }
  const auto median = [](std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const int64_t openingUs = median(openings);
  const std::map<Edit, int64_t> wholeUs = {{Edit::Date, median(wholes[Edit::Date])},
                                           {Edit::Layout, median(wholes[Edit::Layout])}};
  // The shortest of the three: a delay drawn within it mostly still finds
  // the transaction open when runs vary.
  const std::map<Edit, int64_t> transactionUs = {
      {Edit::Date, *std::min_element(transactions[Edit::Date].begin(), transactions[Edit::Date].end())},
      {Edit::Layout, *std::min_element(transactions[Edit::Layout].begin(), transactions[Edit::Layout].end())}};
  for (const auto& [edit, us] : transactionUs) {
    ASSERT_GT(us, 0) << "the transcript showed no transaction of a whole " << (edit == Edit::Date ? "date" : "layout")
                     << " save";
  }
  std::cout << "[ faults ] " << Name() << " one launcher run over " << kBalanceRows << " balance rows takes "
            << wholeUs.at(Edit::Date) / 1000 << " ms saving a date, " << wholeUs.at(Edit::Layout) / 1000
            << " ms switching the layout, of which opening the dialog " << openingUs / 1000
            << " ms and the save's transaction " << transactionUs.at(Edit::Date) / 1000 << " ms and "
            << transactionUs.at(Edit::Layout) / 1000 << " ms" << std::endl;

  // An aimed round waits for the transcript's "begun" and strikes within
  // the transaction's length; another falls anywhere from late in the
  // opening to the end of a whole run of the round's kind.
  const uint32_t seed = Seed();
  std::cout << "[ faults ] " << Name() << " seed " << seed << " (OSTREL_KILL_SEED=" << seed << " replays the draws)"
            << std::endl;
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  const int rounds = Rounds(GetParam());
  Tally launcherKills;
  Tally serverKills;
  AccountSnapshot before = TakeSnapshot(*set->Open(), BalanceDetail::Checksum);
  for (int round = 1; round <= rounds; ++round) {
    const Victim victim = server != nullptr && round % 2 == 0 ? Victim::Server : Victim::Launcher;
    // Rounds 2 and 3 of every four switch the layout: each victim meets both kinds.
    const Edit edit = round % 4 >= 2 ? Edit::Layout : Edit::Date;
    const bool aimed = Aimed(round);
    SCOPED_TRACE("round " + std::to_string(round) + (victim == Victim::Server ? ", server killed" : "") +
                 (edit == Edit::Layout ? ", layout" : ", date") + (aimed ? ", aimed" : "") + ", seed " +
                 std::to_string(seed));
    Tally& tally = victim == Victim::Server ? serverKills : launcherKills;
    ++tally.rounds;
    const std::string date = DateOf(round);
    const StoredLayout shown = LayoutOf(*set);
    const int periods = edit == Edit::Layout ? (shown.periods == 12 ? 13 : 12) : shown.periods;
    std::uniform_int_distribution<int64_t> anywhere(openingUs * 3 / 4, std::max(wholeUs.at(edit), openingUs));
    std::uniform_int_distribution<int64_t> withinTransaction(0, transactionUs.at(edit));
    // Both drawn in every round, so that a seed gives the same delays
    // whichever kind each round is.
    const int64_t anywhereUs = anywhere(random);
    const int64_t withinUs = withinTransaction(random);
    if (aimed) ++tally.aimed;

    bool reportedSaved = false;
    bool reportedNotSaved = false;
    {
      LauncherSave save(set->ConnectString(), SaveScript(edit, date, periods, shown));
      if (aimed) {
        // A run that ends without beginning a save meets its kill at once.
        if (save.Child().WaitForOutput(kBegunLine, kRunLimit)) {
          std::this_thread::sleep_for(std::chrono::microseconds(withinUs));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(anywhereUs));
      }
      if (victim == Victim::Launcher) {
        save.Child().Kill();
        if (save.Child().Wait() == -SIGKILL) {
          ++tally.kills;
          if (InsideSave(save.Child().Output())) {
            ++tally.insideSave;
            if (aimed) ++tally.aimedInside;
          }
        } else {
          ++tally.finishedFirst;
        }
        if (EngineOf() == Engine::PostgreSQL) AwaitOtherSessionsGone();
      } else {
        // What the transcript says just before the crash: the save had begun
        // and not ended. A commit that came back after that read was
        // answered before the crash, so such a save ended before it.
        save.Child().ReadAvailable();
        const bool begunBefore = InsideSave(save.Child().Output());
        save.Child().WaitFor(std::chrono::milliseconds(0)) ? ++tally.finishedFirst : ++tally.kills;
        server->Crash();
        // The launcher meets the lost connection: it must end by itself and
        // must not call the save done unless the commit came back.
        const auto code = save.Child().WaitFor(kRunLimit);
        ASSERT_TRUE(code.has_value()) << "the launcher hangs after the server's crash:\n" << save.Child().Output();
        ++tally.exits[*code];
        if (begunBefore && LastSaveStage(save.Child().Output()) != "committed") {
          ++tally.insideSave;
          if (aimed) ++tally.aimedInside;
        }
        if (LastSaveStage(save.Child().Output()) == "outcome unknown") ++tally.unknownOutcomes;
        const std::string problem = CrashOutcomeProblem(*code, save.Child().Output(), save.Errors());
        if (!problem.empty()) ADD_FAILURE() << problem;
        reportedSaved = SaveProblem(code, save.Child().Output(), save.Errors()).empty();
        // Not saved, and not told that the outcome is unknown: the old state
        // must be there.
        reportedNotSaved = *code == 1 && LastSaveStage(save.Child().Output()) != "outcome unknown";
        server->Restart();
      }
    }

    auto connection = set->Open();
    const AccountSnapshot killed = TakeSnapshot(*connection, BalanceDetail::Checksum);
    // Both the old and the new state follow a whole save: the invariants
    // checker finds nothing in either.
    std::vector<std::string> problems = CheckInvariants(*connection, LayoutOf(*set).periods);
    for (const std::string& finding : AccountSetFindings(*connection)) problems.push_back(finding);
    for (const auto& problem : problems) ADD_FAILURE() << problem;
    connection.reset();

    {
      LauncherSave retry(set->ConnectString(), SaveScript(edit, date, periods, LayoutOf(*set)));
      const auto code = retry.Child().WaitFor(kRunLimit);
      ASSERT_EQ(SaveProblem(code, retry.Child().Output(), retry.Errors(), killed == before), "") << "the retry failed";
    }
    connection = set->Open();
    const AccountSnapshot after = TakeSnapshot(*connection, BalanceDetail::Checksum);
    tally.leftovers += Leftovers(*connection);
    const bool mixed = !(killed == before) && !(killed == after);
    if (killed == before) {
      ++tally.keptOld;
    } else if (killed == after) {
      ++tally.tookNew;
    } else {
      ADD_FAILURE() << "mixed state:\n" << killed.Difference(before);
    }
    if (mixed || !problems.empty()) ++tally.inconsistent;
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
    if (reportedNotSaved && !(killed == before)) {
      ++tally.changedAfterNotSaved;
      ADD_FAILURE() << "the launcher told the person the save failed, yet it is there after the restart";
    }
    before = after;
  }

  for (const auto& [victim, tally] : {std::pair{"launcher killed", launcherKills}, {"server killed", serverKills}}) {
    if (tally.rounds == 0) continue;
    const std::string report = tally.Report();
    std::cout << "[ faults ] " << Name() << " (" << victim << ") " << report << " (" << tally.finishedFirst << " of "
              << tally.rounds << " saves ended before their kill; " << tally.keptOld << " left the old state, "
              << tally.tookNew << " the new; " << tally.aimedInside << " of " << tally.aimed
              << " aimed rounds struck inside)";
    if (!tally.exits.empty()) {
      std::cout << "; the launcher after the crash:";
      for (const auto& [code, count] : tally.exits) std::cout << " exit " << code << " x" << count;
      std::cout << ", " << tally.unknownOutcomes << " told the outcome is unknown";
    }
    std::cout << std::endl;
    RecordProperty(std::string("kills, ") + victim, report);
    // Kills must land inside the save's transaction, or the rounds prove
    // little. The rounds not aimed at it strike the opening or end before
    // their kill as often as not, and an aimed one can miss when its run is
    // quicker than the timed ones; a handful of rounds (OSTREL_KILL_ROUNDS)
    // is too few to judge.
    if (tally.rounds >= 10) {
      EXPECT_GT(tally.insideSave, tally.rounds / 3) << victim;
    }
    EXPECT_EQ(tally.inconsistent, 0) << victim;
    EXPECT_EQ(tally.leftovers, 0) << victim;
    EXPECT_EQ(tally.lostAfterSuccess, 0) << victim;
    EXPECT_EQ(tally.changedAfterNotSaved, 0) << victim;
    EXPECT_EQ(tally.journalOff, 0) << victim;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, KillTest, ::testing::ValuesIn(Shards()), ShardName);

}  // namespace
}  // namespace ostrel::testing
