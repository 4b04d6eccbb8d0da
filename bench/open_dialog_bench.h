// Opening the dialog as WinShow does (RefreshPeriodDate(0, 0), the first
// activation, the start year's load) on account sets that differ only in how
// many years they store, all from the start year on. Time is measured in this
// process, repeatedly; peak memory in a fresh child process per opening
// (ostrel_open_probe), since a process's peak never goes down.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_account_set.h"
#include "contracts/database.h"
#include "headless_session.h"

namespace ostrel::bench {

class OpenDialogSuite {
 public:
  OpenDialogSuite(HeadlessSession& session, std::vector<contracts::Engine> engines, std::vector<int32_t> yearCounts,
                  std::string probePath, int repetitions);
  void Register();

  // "OpenDialog/<engine>/<years>"
  static std::string OpenName(contracts::Engine engine, int32_t years);
  // "OpenPeakRss/<engine>/<years>", with the counter maxrss_kb
  static std::string PeakName(contracts::Engine engine, int32_t years);
  // "OpenStatement/<engine>/<years>/<label>": one statement of the opening (or a
  // candidate to replace it) alone on a connection, to show where the time goes.
  static std::string StatementName(contracts::Engine engine, int32_t years, const std::string& label);
  static constexpr int32_t kStartYear = 2020;

 private:
  BenchAccountSet& Get(contracts::Engine engine, int32_t years);
  void RunOpen(benchmark::State& state, contracts::Engine engine, int32_t years);
  void RunPeak(benchmark::State& state, contracts::Engine engine, int32_t years);
  void RunStatement(benchmark::State& state, contracts::Engine engine, int32_t years, const std::string& sql,
                    int maxRows);

  HeadlessSession& m_session;
  std::vector<contracts::Engine> m_engines;
  std::vector<int32_t> m_yearCounts;
  std::string m_probePath;
  int m_repetitions;
  std::map<std::pair<contracts::Engine, int32_t>, std::unique_ptr<BenchAccountSet>> m_sets;
};

}  // namespace ostrel::bench
