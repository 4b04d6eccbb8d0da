// The performance figures of the component, measured side by side in one run:
//   ostrel_bench [--quick] [--layout-years] [Google Benchmark options]
// SavePro against the direct rebuild of ICBal.FCheck (10^4, 10^5, 10^6 rows),
// SavePro with the period count unchanged at 10^4 against 10^6 rows, both saves against the statements they need sent
// directly (RawSave, RawUnchanged), opening the dialog on 100,000 stored years against 10 (time and peak memory), the
// save with nothing changed on 50,000 stored years against 10 (time and peak memory), and the launcher's start-up
// against a bare Qt dialog and, to the first painted frame, against a plain Qt dialog with the same form. PostgreSQL
// figures need OSTREL_TEST_PG (scripts/pg-test-server); with OSTREL_REQUIRE_PG=1 its absence is an error. --quick runs
// small sizes, to check the harness only: its figures are not the product's. --layout-years adds the layout change
// and its raw statements on 50,000 stored years (SQLite), a run of its own. The exit status is 0 when every target
// with a figure was met, 1 otherwise.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench_account_set.h"
#include "figures.h"
#include "headless_session.h"
#include "median_collector.h"
#include "open_dialog_bench.h"
#include "save_pro_bench.h"
#include "save_years_bench.h"
#include "startup_bench.h"
#include "translate_bench.h"

namespace {

using ostrel::contracts::Engine;

bool Flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  std::string command;
  for (int i = 0; i < argc; ++i) {
    if (i != 0) command += ' ';
    command += argv[i];
  }

  // Our own option goes before Google Benchmark reads the rest. Repetitions
  // run in random order unless told otherwise, so that a slow drift of the
  // machine or of the database (PostgreSQL's dead rows and statistics after
  // each rewrite of ICBal) does not favour the benchmarks that run first.
  bool quick = false;
  bool layoutYears = false;
  bool interleavingGiven = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--layout-years") == 0) {
      layoutYears = true;
    } else {
      interleavingGiven =
          interleavingGiven || std::strstr(argv[i], "--benchmark_enable_random_interleaving") != nullptr;
      args.push_back(argv[i]);
    }
  }
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  if (!interleavingGiven) args.insert(args.begin() + 1, interleave);
  int benchArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 2;

  std::vector<Engine> engines{Engine::SQLite};
  if (ostrel::bench::EngineAvailable(Engine::PostgreSQL)) {
    engines.push_back(Engine::PostgreSQL);
  } else if (Flag("OSTREL_REQUIRE_PG")) {
    std::cerr << "ostrel_bench: OSTREL_REQUIRE_PG=1 but OSTREL_TEST_PG is not set\n";
    return 2;
  }

  ostrel::bench::FigurePlan plan;
  plan.engines = engines;
  plan.balanceRows = quick ? std::vector<int32_t>{100, 1000, 10000} : std::vector<int32_t>{10000, 100000, 1000000};
  plan.yearCounts = quick ? std::vector<int32_t>{10, 1000} : std::vector<int32_t>{10, 100000};
  plan.saveYearCounts = quick ? std::vector<int32_t>{10, 1000} : std::vector<int32_t>{10, 50000};
  if (layoutYears) plan.layoutYears = plan.saveYearCounts.back();
  const int repetitions = quick ? 3 : 7;

  int missed = 0;
  {
    ostrel::bench::HeadlessSession session;
    // The layout change on 50,000 stored years runs only when asked for: its
    // account set, held open beside the others, moves the opening figures
    // of SQLite by half again in a full run.
    ostrel::bench::SaveProSuite save(session, engines, plan.balanceRows, repetitions,
                                     layoutYears ? plan.saveYearCounts.back() : 1);
    ostrel::bench::OpenDialogSuite open(session, engines, plan.yearCounts, OSTREL_BENCH_PROBE, repetitions);
    ostrel::bench::SaveYearsSuite saveYears(session, engines, plan.saveYearCounts, OSTREL_BENCH_PROBE, repetitions);
    // One start-up lasts some 50 ms and its spread between runs on a shared
    // machine is 20 to 40 %: 41 runs of each program keep the median steady
    // for about 12 s in all.
    ostrel::bench::StartupSuite startup(OSTREL_BENCH_LAUNCHER, OSTREL_BENCH_BARE_QT, OSTREL_BENCH_SAME_FORM,
                                        quick ? 3 : 41);
    save.Register();
    open.Register();
    saveYears.Register();
    startup.Register();
    ostrel::bench::TranslateSuite translate(repetitions);
    translate.Register();

    ostrel::bench::MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    missed = ostrel::bench::PrintFigures(std::cout, ostrel::bench::ComputeFigures(collector, plan), command);
  }
  benchmark::Shutdown();
  return missed == 0 ? 0 : 1;
}
