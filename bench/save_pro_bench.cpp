#include "save_pro_bench.h"

#include <algorithm>
#include <exception>

#include "contracts/dialect.h"
#include "platform/error.h"

namespace ostrel::bench {

namespace {

using contracts::Engine;

constexpr int32_t kYear = 2020;
constexpr int32_t kMultiplier = 12;  // the account set holds one calendar year of 12 periods
constexpr int32_t kOtherMultiplier = 13;

// Before each measured save the column is given the other multiplier (not
// measured), so that the save and the direct statements both rebuild it: on
// PostgreSQL a column that already has the wanted formula is kept, and the
// figure is about the rebuild.
void GiveOtherFormula(benchmark::State& state, contracts::Connection& connection) {
  state.PauseTiming();
  connection.ExecuteBatch(connection.GetDialect().RebuildBalanceCheck(connection, kOtherMultiplier));
  state.ResumeTiming();
}

// Enough iterations per repetition that the small sizes are not timer noise,
// one at a million rows.
int64_t IterationsFor(int32_t rows) {
  return std::clamp<int64_t>(300000 / rows, 1, 10);
}

// A save with nothing to rebuild takes well under a millisecond on SQLite and
// a few on PostgreSQL: enough calls that a repetition lasts some 0.1 s, so
// that the other builds sharing the machine do not decide the median.
int64_t UnchangedIterations(Engine engine) {
  return engine == Engine::SQLite ? 200 : 40;
}

// The profile entries a save writes for the account set's one calendar year,
// each as the UPDATE that finds the row a first save made.
std::vector<contracts::Statement> ProfileWrites(contracts::Connection& connection) {
  static const char* const kEntries[][2] = {{"GL", "YearDifference"}, {"GL", "StartYear"},   {"GL", "StartPeriod"},
                                            {"GL", "PeriodByMonth"},  {"GL", "PeriodCount"}, {"PA", "PeriodCount"},
                                            {"PA", "StartYear"},      {"PA", "StartPeriod"}, {"PA", "PeriodByMonth"},
                                            {"GL", "PeriodDates"}};
  std::vector<contracts::Statement> writes;
  for (const auto& entry : kEntries) {
    const auto stored =
        connection.Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {entry[0], entry[1]});
    if (stored->Eof()) {
      throw platform::Error(platform::kErrInvalidCall, std::string("no profile entry ") + entry[0] + "/" + entry[1],
                            "ostrel.bench");
    }
    writes.push_back({"UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = ? AND FKey = ?",
                      {stored->Field(0).ToText(), entry[0], entry[1]}});
  }
  return writes;
}

}  // namespace

SaveProSuite::SaveProSuite(HeadlessSession& session, std::vector<Engine> engines, std::vector<int32_t> rowCounts,
                           int repetitions, int32_t storedYears)
    : m_session(session),
      m_engines(std::move(engines)),
      m_rowCounts(std::move(rowCounts)),
      m_repetitions(repetitions),
      m_storedYears(storedYears) {}

std::string SaveProSuite::SaveName(Engine engine, int32_t rows) {
  return "SavePro/" + EngineName(engine) + "/" + std::to_string(rows);
}

std::string SaveProSuite::DirectName(Engine engine, int32_t rows) {
  return "DirectRebuild/" + EngineName(engine) + "/" + std::to_string(rows);
}

std::string SaveProSuite::UnchangedName(Engine engine, int32_t rows) {
  return "SaveUnchanged/" + EngineName(engine) + "/" + std::to_string(rows);
}

std::string SaveProSuite::RawName(Engine engine, int32_t rows, bool layoutChange) {
  return std::string(layoutChange ? "RawSave/" : "RawUnchanged/") + EngineName(engine) + "/" + std::to_string(rows);
}

std::string SaveProSuite::YearsName(Engine engine, int32_t rows, int32_t years, bool raw) {
  return std::string(raw ? "RawSaveYears/" : "SaveProYears/") + EngineName(engine) + "/" + std::to_string(rows) + "/" +
         std::to_string(years);
}

void SaveProSuite::Register() {
  for (Engine engine : m_engines) {
    // A save reads what it can change: with many stored years the layout
    // change keeps to its statements as with one.
    if (engine == Engine::SQLite && m_storedYears > 1 && !m_rowCounts.empty()) {
      const int32_t rows = m_rowCounts.front();
      const int32_t years = m_storedYears;
      for (bool raw : {false, true}) {
        benchmark::RegisterBenchmark(YearsName(engine, rows, years, raw).c_str(),
                                     [this, engine, rows, years, raw](benchmark::State& state) {
                                       if (raw) {
                                         RunRaw(state, engine, rows, true, years);
                                       } else {
                                         RunSave(state, engine, rows, true, years);
                                       }
                                     })
            ->Iterations(IterationsFor(rows))
            ->Repetitions(m_repetitions)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
    for (int32_t rows : m_rowCounts) {
      for (bool direct : {false, true}) {
        const std::string name = direct ? DirectName(engine, rows) : SaveName(engine, rows);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [this, engine, rows, direct](benchmark::State& state) {
                                       if (direct) {
                                         RunDirect(state, engine, rows);
                                       } else {
                                         RunSave(state, engine, rows, true);
                                       }
                                     })
            ->Iterations(IterationsFor(rows))
            ->Repetitions(m_repetitions)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
      // As many calls at every size: the figure compares the sizes.
      benchmark::RegisterBenchmark(
          UnchangedName(engine, rows).c_str(),
          [this, engine, rows](benchmark::State& state) { RunSave(state, engine, rows, false); })
          ->Iterations(UnchangedIterations(engine))
          ->Repetitions(m_repetitions)
          ->DisplayAggregatesOnly(true)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      for (bool layoutChange : {true, false}) {
        benchmark::RegisterBenchmark(
            RawName(engine, rows, layoutChange).c_str(),
            [this, engine, rows, layoutChange](benchmark::State& state) { RunRaw(state, engine, rows, layoutChange); })
            ->Iterations(layoutChange ? IterationsFor(rows) : UnchangedIterations(engine))
            ->Repetitions(m_repetitions)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

SaveProSuite::Prepared& SaveProSuite::Get(Engine engine, int32_t rows, int32_t years) {
  Prepared& prepared = m_prepared[{engine, rows, years}];
  if (prepared.form) return prepared;
  prepared.set = BenchAccountSet::Create(engine);
  // The start year first; any further years after it, none of them shown.
  prepared.set->AddCalendarYears(kYear, years);
  prepared.set->SetProfile("GL", "StartYear", std::to_string(kYear));
  prepared.set->SetProfile("GL", "StartPeriod", "1");
  prepared.set->AddBalanceRows(kYear, rows);
  prepared.set->Analyze();
  prepared.form = m_session.OpenDialog(*prepared.set);
  prepared.direct = prepared.set->Open();
  return prepared;
}

// With a layout change, every measured save finds the multiplier 13 (given
// outside the timing) and rebuilds the column. Without one, the first save,
// not measured, leaves the multiplier 12 whatever an earlier benchmark left,
// and every measured save then finds the period count unchanged.
void SaveProSuite::RunSave(benchmark::State& state, Engine engine, int32_t rows, bool layoutChange, int32_t years) {
  try {
    Prepared& prepared = Get(engine, rows, years);
    dialog::frmFiscal& form = *prepared.form;
    if (form.HasUnsavedDates() || !form.opt12.Value()) {
      state.SkipWithError("the dialog does not show the stored 12 periods unchanged");
      return;
    }
    if (!layoutChange && !form.SavePro()) {
      state.SkipWithError("the first, unmeasured save answered False");
      return;
    }
    for (auto _ : state) {
      if (layoutChange) GiveOtherFormula(state, *prepared.direct);
      if (!form.SavePro()) {
        state.SkipWithError("SavePro answered False");
        break;
      }
    }
    m_session.ExpectNothingShown();
    CheckColumn(*prepared.direct, rows);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void SaveProSuite::RunDirect(benchmark::State& state, Engine engine, int32_t rows) {
  try {
    Prepared& prepared = Get(engine, rows);
    contracts::Connection& connection = *prepared.direct;
    const contracts::Dialect& dialect = connection.GetDialect();
    for (auto _ : state) {
      GiveOtherFormula(state, connection);
      connection.ExecuteBatch(dialect.RebuildBalanceCheck(connection, kMultiplier));
    }
    CheckColumn(connection, rows);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// What a save must send and nothing more, on the engine directly: one
// transaction with the ten profile entries written, the question whether
// ICBal exists and, with a layout change, the dialect's rebuild of FCheck
// (its inspection included). No savepoints, no rereads, no journal, no lock.
void SaveProSuite::RunRaw(benchmark::State& state, Engine engine, int32_t rows, bool layoutChange, int32_t years) {
  contracts::Connection* open = nullptr;
  try {
    Prepared& prepared = Get(engine, rows, years);
    contracts::Connection& connection = *prepared.direct;
    open = &connection;
    const contracts::Dialect& dialect = connection.GetDialect();
    // The entries exist and FCheck has the multiplier 12, as after any save.
    if (!prepared.form->SavePro()) {
      state.SkipWithError("the first, unmeasured save answered False");
      return;
    }
    const std::vector<contracts::Statement> writes = ProfileWrites(connection);
    for (auto _ : state) {
      if (layoutChange) GiveOtherFormula(state, connection);
      connection.Begin();
      for (const auto& write : writes) connection.Execute(write.sql, write.params);
      dialect.TableExists(connection, "icbal");
      if (layoutChange) {
        for (const auto& statement : dialect.RebuildBalanceCheck(connection, kMultiplier)) {
          connection.Execute(statement.sql, statement.params);
        }
      }
      connection.Commit();
    }
    CheckColumn(connection, rows);
  } catch (const std::exception& e) {
    if (open != nullptr) open->Rollback();  // the next benchmark begins its own
    state.SkipWithError(e.what());
  }
}

void SaveProSuite::CheckColumn(contracts::Connection& connection, int32_t rows) {
  const auto records = connection.Query("SELECT count(*) FROM ICBal WHERE FCheck = FYear * ? + FPeriod", {kMultiplier});
  if (records->Field(0).ToDouble() != rows) {
    throw platform::Error(platform::kErrInvalidCall,
                          "ICBal.FCheck is not FYear*12+FPeriod on all " + std::to_string(rows) + " rows",
                          "ostrel.bench");
  }
}

}  // namespace ostrel::bench
