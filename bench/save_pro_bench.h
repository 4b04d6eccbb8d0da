// SavePro against the engine running the same rebuild of ICBal.FCheck
// directly, and SavePro when the period count is unchanged since the last
// save, at every size. SavePro is driven through a real frmFiscal on a real
// account set whose stored dates are unchanged, so it writes the profile
// entries and rebuilds the column (or finds it right), without a period commit.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_account_set.h"
#include "contracts/database.h"
#include "dialog/frm_fiscal.h"
#include "headless_session.h"

namespace ostrel::bench {

class SaveProSuite {
 public:
  // storedYears: with more than one, SavePro with a layout change and its raw
  // statements also run on an account set of that many stored years (SQLite,
  // the smallest row count), against the one year of the others.
  SaveProSuite(HeadlessSession& session, std::vector<contracts::Engine> engines, std::vector<int32_t> rowCounts,
               int repetitions, int32_t storedYears = 1);
  void Register();  // the benchmarks below, for every engine and row count

  static std::string SaveName(contracts::Engine engine, int32_t rows);    // "SavePro/<engine>/<rows>"
  static std::string DirectName(contracts::Engine engine, int32_t rows);  // "DirectRebuild/<engine>/<rows>"
  // "SaveUnchanged/<engine>/<rows>": FCheck already has the multiplier 12.
  static std::string UnchangedName(contracts::Engine engine, int32_t rows);
  // "RawSave/<engine>/<rows>" and "RawUnchanged/<engine>/<rows>": the
  // statements a save needs, sent directly on a connection of their own, with
  // and without a layout change (see RunRaw).
  static std::string RawName(contracts::Engine engine, int32_t rows, bool layoutChange);
  // "SaveProYears/<engine>/<rows>/<years>" and "RawSaveYears/...": the layout
  // change and its raw statements on an account set of `years` stored years.
  static std::string YearsName(contracts::Engine engine, int32_t rows, int32_t years, bool raw);

 private:
  struct Prepared {
    std::unique_ptr<BenchAccountSet> set;           // destroyed last
    std::unique_ptr<dialog::frmFiscal> form;        // the dialog SavePro runs in
    std::unique_ptr<contracts::Connection> direct;  // the direct runs' own connection
  };
  Prepared& Get(contracts::Engine engine, int32_t rows, int32_t years = 1);
  // SavePro with the period count changed (12 -> 13 before each call) or not.
  void RunSave(benchmark::State& state, contracts::Engine engine, int32_t rows, bool layoutChange, int32_t years = 1);
  void RunDirect(benchmark::State& state, contracts::Engine engine, int32_t rows);
  void RunRaw(benchmark::State& state, contracts::Engine engine, int32_t rows, bool layoutChange, int32_t years = 1);
  // Fails unless FCheck holds FYear * 12 + FPeriod on every one of the rows.
  static void CheckColumn(contracts::Connection& connection, int32_t rows);

  HeadlessSession& m_session;
  std::vector<contracts::Engine> m_engines;
  std::vector<int32_t> m_rowCounts;
  int m_repetitions;
  int32_t m_storedYears;
  std::map<std::tuple<contracts::Engine, int32_t, int32_t>, Prepared> m_prepared;
};

}  // namespace ostrel::bench
