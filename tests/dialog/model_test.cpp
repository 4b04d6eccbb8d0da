// The model-based test: seeded random sequences of what a person does in the
// dialog (clicks on year nodes, steps of the start year and period, layout
// clicks, edits with good and bad dates, some of them left open, OK, Close,
// answers to every question) on small random account sets. After every action the account set breaks no
// invariant it did not break when the dialog opened, and the dialog's answer
// (m_bSaveSet, what WinShow returns) turns True exactly with an action that
// wrote the account set.
//
// The seeds are fixed, so that every run tries the same sequences; they are
// dealt out to a few shards per engine, each its own test, so that CTest runs
// them side by side and no one test runs long. Every shard prints its seeds.
//   OSTREL_MODEL_SEED=n   replays sequence n alone (in the shard that holds it)
//                         and prints its actions
//   OSTREL_MODEL_RUNS=n   runs sequences 1 to n per engine instead
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "dialog_fixture.h"
#include "periods/period_strings.h"
#include "platform/date.h"
#include "platform/headless_ui.h"
#include "platform/ui_backend.h"

namespace ostrel::testing {
namespace {

using platform::Date;

// A small generator of its own, so that a seed names the same sequence with
// every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return static_cast<uint32_t>(m_state >> 16);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t m_state;
};

std::optional<long> EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::strtol(value, nullptr, 10);
}

// The person at the screen answers every box: a question Yes or No at random,
// every notice with OK.
class AnsweringUi : public platform::HeadlessUi {
 public:
  explicit AnsweringUi(Random& random, std::vector<std::string>& log) : m_random(random), m_log(log) {}
  platform::MsgAnswer MessageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                 platform::MsgIcon icon) override {
    platform::MsgAnswer answer = platform::MsgAnswer::Ok;
    if (buttons == platform::MsgButtons::YesNo) {
      answer = m_random.Chance(50) ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
    }
    m_log.push_back(std::string("    box \"") + text + "\" -> " +
                    (answer == platform::MsgAnswer::Yes  ? "Yes"
                     : answer == platform::MsgAnswer::No ? "No"
                                                         : "OK"));
    QueueAnswer(answer);
    return HeadlessUi::MessageBox(text, title, buttons, icon);
  }
  void ShowNotation(const std::string& title, const std::string& text) override {
    m_log.push_back("    notation \"" + text + "\"");
    HeadlessUi::ShowNotation(title, text);
  }

 private:
  Random& m_random;
  std::vector<std::string>& m_log;
};

// What the account set holds that a save writes: every period row, every
// profile entry and the check formula.
struct Stored {
  std::map<int, std::vector<std::string>> years;
  std::map<std::string, std::string> profile;
  std::string formula;
};

std::string TextOf(const platform::Variant& value) {
  return value.IsNull() ? std::string("<Null>") : value.ToText();
}

Stored ReadStored(const TestAccountSet& set) {
  Stored stored;
  auto connection = set.Open();
  auto rows = connection->Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate");
  for (; !rows->Eof(); rows->MoveNext()) {
    stored.years[static_cast<int>(rows->Field(0).ToDouble())].push_back(
        TextOf(rows->Field(1)) + " " + TextOf(rows->Field(2)) + " " + TextOf(rows->Field(3)));
  }
  for (auto& [year, periods] : stored.years) std::sort(periods.begin(), periods.end());
  auto entries = connection->Query("SELECT FCategory, FKey, FValue FROM t_SystemProfile");
  for (; !entries->Eof(); entries->MoveNext()) {
    stored.profile[TextOf(entries->Field(0)) + "/" + TextOf(entries->Field(1))] = TextOf(entries->Field(2));
  }
  stored.formula = connection->GetDialect().BalanceCheckFormula(*connection);
  return stored;
}

// A save wrote: a profile entry, the formula or a year that was stored
// before changed. A year that only appeared is the updater providing a new
// start year, which is no save.
bool Wrote(const Stored& before, const Stored& after) {
  if (before.profile != after.profile || before.formula != after.formula) return true;
  for (const auto& [year, periods] : before.years) {
    const auto found = after.years.find(year);
    if (found == after.years.end() || found->second != periods) return true;
  }
  return false;
}

// One shard: every `shards`-th sequence of an engine's runs, from `shard`.
struct ModelShard {
  contracts::Engine engine;
  int shard;  // 1..shards
  int shards;
  int runs;  // sequences of the engine in all its shards
};

void PrintTo(const ModelShard& shard, std::ostream* os) {
  *os << EngineName(shard.engine) << " shard " << shard.shard << " of " << shard.shards;
}

std::string ShardName(const ::testing::TestParamInfo<ModelShard>& info) {
  return EngineName(info.param.engine) + "_" + std::to_string(info.param.shard) + "of" +
         std::to_string(info.param.shards);
}

class ModelTest : public DialogFixture, public ::testing::WithParamInterface<ModelShard> {
 protected:
  struct Stats {
    int sequences = 0;
    int actions = 0;
    int saves = 0;                     // actions that wrote the account set
    std::map<std::string, int> shown;  // failures shown by the front end, by description
  };
  Stats m_stats;

  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(GetParam().engine);
    Start(GetParam().engine);
  }

  // A fresh account set and dialog for the next sequence, in the database the
  // shard has (a new PostgreSQL database per sequence would cost more than
  // the sequence itself).
  void Fresh() {
    form.reset();
    set->Renew();
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = set->Context();
    form->m_strConnectString = set->ConnectString();
  }

  // 1 to 4 years from 2008 to 2011 on, each in 12 monthly periods, 13
  // periods (the last one day long) or 12 periods whose first starts on
  // another day than the others; sometimes a gap year, sometimes a closed
  // ledger, sometimes a row whose start is Null or no date. Mostly every year
  // starts on 1 January (12 monthly periods are then the calendar months);
  // sometimes all of them start on another day of the year, so that a year
  // runs into the next calendar year. The ledger entries describe the start
  // year, so the set is consistent but for the bad row.
  std::string MakeAccountSet(Random& random) {
    std::string description;
    const bool shifted = random.Chance(30);
    const int firstMonth = shifted ? 1 + random.Below(12) : 1;
    const int firstDay = shifted ? 1 + random.Below(28) : 1;
    if (shifted) description += " from " + std::to_string(firstMonth) + "/" + std::to_string(firstDay) + ":";
    const int count = 1 + random.Below(4);
    int year = 2008 + random.Below(4);
    std::vector<int> years;
    std::map<int, std::vector<Date>> starts;
    for (int i = 0; i < count; ++i) {
      if (i > 0) year += random.Chance(15) ? 2 : 1;
      years.push_back(year);
      const int layout = random.Below(3);
      const int day = layout == 2 ? 2 + random.Below(27) : firstDay;
      std::vector<Date>& s = starts[year];
      const Date close = Date::FromYmd(year + 1, firstMonth, firstDay);  // the next year's first day
      s.push_back(Date::FromYmd(year, firstMonth, firstDay));
      for (int m = 1; m < 12; ++m) s.push_back(Date::FromYmd(year, firstMonth + m, day));
      if (layout == 1) s.push_back(close.AddDays(-1));
      std::vector<contracts::Statement> rows;
      for (std::size_t p = 0; p < s.size(); ++p) {
        const Date end = p + 1 < s.size() ? s[p + 1].AddDays(-1) : close.AddDays(-1);
        rows.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                        {year, static_cast<int>(p) + 1, s[p], end}});
      }
      set->Open()->ExecuteBatch(rows);
      description += " " + std::to_string(year) +
                     (layout == 0   ? ":12"
                      : layout == 1 ? ":13"
                                    : ":day" + std::to_string(day));
    }
    const int startYear = years[static_cast<std::size_t>(random.Chance(70) ? 0 : random.Below(count))];
    const std::vector<Date>& startDates = starts[startYear];
    const int periods = static_cast<int>(startDates.size());
    const bool closed = random.Chance(20);
    const std::vector<std::pair<const char*, std::string>> entries = {
        {"Closed", closed ? "1" : "0"},
        {"StartYear", std::to_string(startYear)},
        {"StartPeriod", std::to_string(1 + random.Below(periods))},
        {"PeriodCount", std::to_string(periods)},
        {"PeriodDates", periods::MonthDayList(startDates)},
    };
    std::vector<contracts::Statement> profile;
    for (const auto& [key, value] : entries) {
      profile.push_back(
          {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', ?, ?, 0)", {key, value}});
    }
    set->Open()->ExecuteBatch(profile);
    if (periods == 13) {
      auto connection = set->Open();
      connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 13));
    }
    description += ", start " + std::to_string(startYear) + (closed ? ", closed" : ", open");
    if (random.Chance(15)) {
      const int badYear = years[static_cast<std::size_t>(random.Below(count))];
      const int badPeriod = 1 + random.Below(12);
      // SQLite holds a text that is no date where PostgreSQL holds none.
      const bool text = GetParam().engine == contracts::Engine::SQLite && random.Chance(50);
      set->Open()->Execute(std::string("UPDATE t_PeriodDate SET FStartDate = ") + (text ? "'no date'" : "NULL") +
                               " WHERE FYear = ? AND FPeriod = ?",
                           {badYear, badPeriod});
      description += std::string(text ? ", start that is no date " : ", Null start ") + std::to_string(badYear) + "/" +
                     std::to_string(badPeriod);
    }
    return description;
  }

  // A text the person types into a start-date cell: mostly a date near the
  // cell's own, sometimes one far away or a text that is no date.
  std::string TypedText(Random& random, int row) {
    static const char* const kBad[] = {"abc", "2009-02-30", "", "13/13/2009", "9999-12-31", "1899-12-30"};
    if (random.Chance(15)) return kBad[random.Below(6)];
    const std::optional<Date> current = platform::TryTextToDate(form->qr.Cell(row, 2).CellText());
    const Date base = current ? *current : Date::FromYmd(2009, 1, 1);
    if (random.Chance(10)) return platform::DateToText(base.AddMonths(random.Below(25) - 12));
    return platform::DateToText(base.AddDays(random.Below(41) - 20));
  }

  // Performs one action of a person; `name` says which, for the log, before
  // the action runs. Edits are the most frequent, and half of them go to the
  // first or the last period, where a year meets its neighbours; the
  // calendar-month box, which keeps the grid from being edited, is clicked
  // often enough to let them through.
  void Act(Random& random, Random& leaveOpen, std::string& name) {
    enum Kind { kNode, kYear, kPeriod, kCheck, kOpt12, kOpt13, kEdit, kOk, kClose };
    static const std::vector<std::pair<Kind, int>> kWeights = {
        {kNode, 3}, {kYear, 2}, {kPeriod, 1}, {kCheck, 3}, {kOpt12, 1}, {kOpt13, 1}, {kEdit, 8}, {kOk, 2}, {kClose, 1}};
    int total = 0;
    for (const auto& [kind, weight] : kWeights) total += weight;
    int pick = random.Below(total);
    Kind kind = kClose;
    for (const auto& [k, weight] : kWeights) {
      if (pick < weight) {
        kind = k;
        break;
      }
      pick -= weight;
    }
    switch (kind) {
      case kNode: {
        auto& nodes = form->tvwPeriod.Nodes();
        if (nodes.Count() == 0) {
          name = "click on an empty tree";
          return;
        }
        const std::string key = nodes.Item(1 + random.Below(nodes.Count())).Key();
        name = "click node " + key;
        ClickNode(key);
        return;
      }
      case kYear: {
        const int steps = random.Chance(50) ? 1 : -1;
        name = steps > 0 ? "start year up" : "start year down";
        SpinYear(steps);
        return;
      }
      case kPeriod: {
        const int steps = random.Chance(50) ? 1 : -1;
        name = steps > 0 ? "start period up" : "start period down";
        SpinPeriod(steps);
        return;
      }
      case kCheck:
        name = "click chkMonth";
        ClickCheck();
        return;
      case kOpt12:
        name = "click opt12";
        ClickOpt12();
        return;
      case kOpt13:
        name = "click opt13";
        ClickOpt13();
        return;
      case kEdit: {
        const int32_t rows = form->qr.RowCount();
        if (rows < 2) {
          name = "edit on an empty grid";
          return;
        }
        const int where = random.Below(100);
        const int row = where < 35 ? 2 : where < 50 ? rows : 2 + random.Below(rows - 1);
        const std::string text = TypedText(random, row);
        // Some edits are left open, as a person leaves a cell by clicking
        // another control: the next action ends them, or Close drops them.
        if (leaveOpen.Chance(30)) {
          name = "type row " + std::to_string(row) + " \"" + text + "\" and leave it open";
          if (!TypeIntoCell(row, text)) name += " (refused by the grid)";
          return;
        }
        name = "edit row " + std::to_string(row) + " \"" + text + "\"";
        if (!EditCell(row, text)) name += " (refused by the grid)";
        return;
      }
      case kOk:
        name = "OK";
        ClickOK();
        return;
      case kClose:
        name = "Close";
        ClickClose();
        return;
    }
  }

  // Runs one sequence; answers the failures found, empty when it held.
  std::string RunSequence(uint64_t seed, bool verbose) {
    Random random(seed);
    // Drawn apart, so that a seed plays the actions it always played.
    Random leaveOpen(seed ^ 0x5DEECE66Dull);
    std::vector<std::string> log;
    AnsweringUi screen(random, log);
    platform::ScopedUi scopedUi(screen);

    Fresh();
    log.push_back("account set:" + MakeAccountSet(random));
    ++m_stats.sequences;
    if (!Open()) return {};  // told why; nothing to act on
    const std::vector<periods::Finding> atOpen = Findings();
    Stored before = ReadStored(*set);
    bool saved = false;

    std::string failure;
    const int length = 4 + random.Below(22);
    for (int step = 0; step < length && form->IsLoaded(); ++step) {
      const bool saveSetBefore = form->m_bSaveSet;
      log.emplace_back();
      const std::size_t line = log.size() - 1;
      std::string action;
      try {
        Act(random, leaveOpen, action);
      } catch (const platform::Error& e) {
        // The front ends show a failure that leaves a handler and keep the
        // dialog as the handler left it; the checks below still apply.
        log.push_back("    the front end shows \"" + e.Description() + "\"");
        ++m_stats.shown[e.Description()];
      } catch (const std::exception& e) {
        failure = "the action let out " + std::string(e.what());
      }
      log[line] = std::to_string(step + 1) + ". " + action;
      ++m_stats.actions;
      if (!failure.empty()) break;

      const Stored after = ReadStored(*set);
      const bool wrote = Wrote(before, after);
      const bool changed = wrote || before.years != after.years;
      saved = saved || wrote;
      if (wrote) ++m_stats.saves;
      before = after;
      if (form->m_bSaveSet != saveSetBefore && !wrote) failure = "m_bSaveSet turned True but nothing was written";
      if (wrote && !form->m_bSaveSet) failure = "the account set was written but m_bSaveSet is False";
      // The findings follow from what is stored alone: when nothing changed
      // there is nothing new to find. A year the updater adds is looked at too.
      if (changed) {
        std::vector<periods::Finding> added;
        for (const periods::Finding& finding : Findings()) {
          if (std::find(atOpen.begin(), atOpen.end(), finding) == atOpen.end()) added.push_back(finding);
        }
        if (!added.empty()) failure = "the account set breaks its invariants:\n" + periods::Describe(added);
      }
      if (!failure.empty()) break;
    }
    if (failure.empty() && form->m_bSaveSet && !saved) failure = "WinShow would answer True with nothing saved";

    if (verbose || !failure.empty()) {
      std::string text = "sequence " + std::to_string(seed) + " on " + EngineName(GetParam().engine) + ":\n";
      for (const std::string& line : log) text += "  " + line + "\n";
      if (verbose) std::cout << text;
      if (!failure.empty()) return text + "  FAILED: " + failure;
    }
    return {};
  }
};

TEST_P(ModelTest, EverySequenceKeepsTheAccountSetConsistent) {
  const ModelShard& shard = GetParam();
  const std::optional<long> replay = EnvNumber("OSTREL_MODEL_SEED");
  const long runs = EnvNumber("OSTREL_MODEL_RUNS").value_or(shard.runs);
  std::vector<uint64_t> seeds;
  if (replay) {
    if (*replay < 1 || (*replay - 1) % shard.shards != shard.shard - 1) {
      GTEST_SKIP() << "sequence " << *replay << " is in another shard";
    }
    seeds.push_back(static_cast<uint64_t>(*replay));
  } else {
    for (long seed = shard.shard; seed <= runs; seed += shard.shards) seeds.push_back(static_cast<uint64_t>(seed));
  }
  std::cout << "model sequences " << shard.shard << ", " << shard.shard + shard.shards << ", ... to " << runs << " on "
            << EngineName(shard.engine) << " (OSTREL_MODEL_SEED=n replays one)\n";

  int failures = 0;
  for (const uint64_t seed : seeds) {
    const std::string failure = RunSequence(seed, replay.has_value());
    if (!failure.empty()) {
      ADD_FAILURE() << failure;
      if (++failures == 5) break;  // enough to go on with
    }
  }
  std::cout << m_stats.sequences << " sequences, " << m_stats.actions << " actions, " << m_stats.saves
            << " of them saved\n";
  for (const auto& [description, count] : m_stats.shown) {
    std::cout << "  shown by the front end " << count << " times: " << description << "\n";
  }
  form.reset();  // the fixture's own end-of-test checks concern its own screen
}

// A few hundred sequences on SQLite, a few dozen on PostgreSQL, in shards of
// a few seconds each.
std::vector<ModelShard> Shards() {
  std::vector<ModelShard> shards;
  for (int i = 1; i <= 10; ++i) shards.push_back({contracts::Engine::SQLite, i, 10, 300});
  for (int i = 1; i <= 4; ++i) shards.push_back({contracts::Engine::PostgreSQL, i, 4, 40});
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Engines, ModelTest, ::testing::ValuesIn(Shards()), ShardName);

}  // namespace
}  // namespace ostrel::testing
