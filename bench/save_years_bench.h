// A save with nothing changed (OK at once, as a person who only looks would
// press it) on account sets that differ only in how many years they store,
// all from the start year on. Time is measured in this process, repeatedly on
// one dialog; peak memory in a fresh child process per save (ostrel_open_probe
// --save), since a process's peak never goes down.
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
#include "dialog/frm_fiscal.h"
#include "headless_session.h"

namespace ostrel::bench {

class SaveYearsSuite {
 public:
  SaveYearsSuite(HeadlessSession& session, std::vector<contracts::Engine> engines, std::vector<int32_t> yearCounts,
                 std::string probePath, int repetitions);
  void Register();

  // "SaveYears/<engine>/<years>"
  static std::string SaveName(contracts::Engine engine, int32_t years);
  // "SaveYearsPeakRss/<engine>/<years>", with the counter maxrss_kb
  static std::string PeakName(contracts::Engine engine, int32_t years);
  static constexpr int32_t kStartYear = 2020;

 private:
  struct Prepared {
    std::unique_ptr<BenchAccountSet> set;
    std::unique_ptr<dialog::frmFiscal> form;  // opened once, saved again and again
  };
  Prepared& Get(contracts::Engine engine, int32_t years);
  void RunSave(benchmark::State& state, contracts::Engine engine, int32_t years);
  void RunPeak(benchmark::State& state, contracts::Engine engine, int32_t years);

  HeadlessSession& m_session;
  std::vector<contracts::Engine> m_engines;
  std::vector<int32_t> m_yearCounts;
  std::string m_probePath;
  int m_repetitions;
  std::map<std::pair<contracts::Engine, int32_t>, Prepared> m_prepared;
};

}  // namespace ostrel::bench
