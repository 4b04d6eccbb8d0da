#include "open_dialog_bench.h"

#include <exception>

#include "probe_run.h"

namespace ostrel::bench {

namespace {

using contracts::Engine;

struct OpeningStatement {
  const char* label;
  const char* sql;
  // Handed to Query beside the text. The two distinct statements both pass 50 and differ only in
  // the LIMIT 50 at the end of the second, so their timings show what it gains to tell the engine
  // the limit in the SQL itself.
  int maxRows;
};

// The statements RefreshPeriodDate and the start year's load issue, in their
// order, then candidates that answer the same question without reading every
// stored year.
const OpeningStatement kOpeningStatements[] = {
    {"max_year", "SELECT Max(FYear) FROM t_perioddate", -1},
    {"count_years", "select count(FYear) from t_PeriodDate", -1},
    {"distinct_years_50", "SELECT distinct(FYear) FROM t_perioddate where FYear>= 2020 order by FYear", 50},
    {"load_start_year", "SELECT * FROM t_perioddate where fyear='2020' order by FPeriod", -1},
    {"candidate_any_row", "SELECT 1 FROM t_PeriodDate LIMIT 1", -1},
    {"candidate_distinct_limit_50",
     "SELECT distinct(FYear) FROM t_perioddate where FYear>= 2020 order by FYear LIMIT 50", 50},
};

}  // namespace

OpenDialogSuite::OpenDialogSuite(HeadlessSession& session, std::vector<Engine> engines, std::vector<int32_t> yearCounts,
                                 std::string probePath, int repetitions)
    : m_session(session),
      m_engines(std::move(engines)),
      m_yearCounts(std::move(yearCounts)),
      m_probePath(std::move(probePath)),
      m_repetitions(repetitions) {}

std::string OpenDialogSuite::OpenName(Engine engine, int32_t years) {
  return "OpenDialog/" + EngineName(engine) + "/" + std::to_string(years);
}

std::string OpenDialogSuite::PeakName(Engine engine, int32_t years) {
  return "OpenPeakRss/" + EngineName(engine) + "/" + std::to_string(years);
}

std::string OpenDialogSuite::StatementName(Engine engine, int32_t years, const std::string& label) {
  return "OpenStatement/" + EngineName(engine) + "/" + std::to_string(years) + "/" + label;
}

void OpenDialogSuite::Register() {
  for (Engine engine : m_engines) {
    for (int32_t years : m_yearCounts) {
      benchmark::RegisterBenchmark(OpenName(engine, years).c_str(),
                                   [this, engine, years](benchmark::State& state) { RunOpen(state, engine, years); })
          ->Iterations(20)
          ->Repetitions(m_repetitions)
          ->DisplayAggregatesOnly(true)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    for (int32_t years : m_yearCounts) {
      benchmark::RegisterBenchmark(PeakName(engine, years).c_str(),
                                   [this, engine, years](benchmark::State& state) { RunPeak(state, engine, years); })
          ->Iterations(1)
          ->Repetitions(m_repetitions)
          ->DisplayAggregatesOnly(true)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
    for (int32_t years : m_yearCounts) {
      for (const OpeningStatement& statement : kOpeningStatements) {
        // Copied into the callback, which runs after this loop has ended. Six statements at three
        // sizes on two engines would make 36 benchmarks, each of 3 repetitions of 20 queries,
        // whatever m_repetitions says.
        const std::string sql = statement.sql;
        const int maxRows = statement.maxRows;
        benchmark::RegisterBenchmark(StatementName(engine, years, statement.label).c_str(),
                                     [this, engine, years, sql, maxRows](benchmark::State& state) {
                                       RunStatement(state, engine, years, sql, maxRows);
                                     })
            ->Iterations(20)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

BenchAccountSet& OpenDialogSuite::Get(Engine engine, int32_t years) {
  // A reference into the map: a first request inserts a null pointer here, and a build that throws
  // leaves it null, so the next request builds again.
  std::unique_ptr<BenchAccountSet>& set = m_sets[{engine, years}];
  if (set) return *set;
  auto created = BenchAccountSet::Create(engine);
  created->AddCalendarYears(kStartYear, years);
  created->SetProfile("GL", "StartYear", std::to_string(kStartYear));
  created->SetProfile("GL", "StartPeriod", "1");
  created->Analyze();
  set = std::move(created);
  return *set;
}

void OpenDialogSuite::RunOpen(benchmark::State& state, Engine engine, int32_t years) {
  try {
    // Fetched before the loop, so a first build of the set is not timed.
    BenchAccountSet& set = Get(engine, years);
    for (auto _ : state) {
      auto form = m_session.OpenDialog(set);
      // The heading row and the 12 periods of the start year, however many years are stored.
      if (form->qr.RowCount() != 13) {
        state.SkipWithError("the start year was not loaded with its 12 periods");
        break;
      }
      // Inside the loop, so closing the dialog counts towards the time.
      form->Unload();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void OpenDialogSuite::RunStatement(benchmark::State& state, Engine engine, int32_t years, const std::string& sql,
                                   int maxRows) {
  try {
    // Opened once, outside the timing; the 20 queries of a repetition share it.
    auto connection = Get(engine, years).Open();
    for (auto _ : state) benchmark::DoNotOptimize(connection->Query(sql, {}, maxRows));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// The probe's own figure of the opening is the manual time; the child's start
// and the libraries' loading are not part of it.
void OpenDialogSuite::RunPeak(benchmark::State& state, Engine engine, int32_t years) {
  try {
    BenchAccountSet& set = Get(engine, years);
    RunProbe(state, {m_probePath, set.ConnectString(), set.Context()}, "open_seconds");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace ostrel::bench
