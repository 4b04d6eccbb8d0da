#include "save_years_bench.h"

#include <exception>

#include "platform/error.h"
#include "probe_run.h"

namespace ostrel::bench {

using contracts::Engine;

SaveYearsSuite::SaveYearsSuite(HeadlessSession& session, std::vector<Engine> engines, std::vector<int32_t> yearCounts,
                               std::string probePath, int repetitions)
    : m_session(session),
      m_engines(std::move(engines)),
      m_yearCounts(std::move(yearCounts)),
      m_probePath(std::move(probePath)),
      m_repetitions(repetitions) {}

std::string SaveYearsSuite::SaveName(Engine engine, int32_t years) {
  return "SaveYears/" + EngineName(engine) + "/" + std::to_string(years);
}

std::string SaveYearsSuite::PeakName(Engine engine, int32_t years) {
  return "SaveYearsPeakRss/" + EngineName(engine) + "/" + std::to_string(years);
}

void SaveYearsSuite::Register() {
  for (Engine engine : m_engines) {
    // As many saves at every size: the figure compares the sizes.
    for (int32_t years : m_yearCounts) {
      benchmark::RegisterBenchmark(SaveName(engine, years).c_str(),
                                   [this, engine, years](benchmark::State& state) { RunSave(state, engine, years); })
          ->Iterations(engine == Engine::SQLite ? 100 : 30)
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
  }
}

SaveYearsSuite::Prepared& SaveYearsSuite::Get(Engine engine, int32_t years) {
  Prepared& prepared = m_prepared[{engine, years}];
  if (prepared.form) return prepared;
  prepared.set = BenchAccountSet::Create(engine);
  prepared.set->AddCalendarYears(kStartYear, years);
  prepared.set->SetProfile("GL", "StartYear", std::to_string(kStartYear));
  prepared.set->SetProfile("GL", "StartPeriod", "1");
  prepared.set->Analyze();
  auto form = m_session.OpenDialog(*prepared.set);
  if (form->HasUnsavedDates() || form->qr.RowCount() != 13) {
    throw platform::Error(platform::kErrInvalidCall, "the dialog does not show the start year's 12 periods unchanged",
                          "ostrel.bench");
  }
  // The first save, not measured, writes the entries that an account set
  // made by the filler lacks; every save after it, here or in the probe,
  // changes nothing.
  if (!form->SavePro()) {
    throw platform::Error(platform::kErrInvalidCall, "the first, unmeasured save answered False", "ostrel.bench");
  }
  m_session.ExpectNothingShown();
  prepared.form = std::move(form);
  return prepared;
}

void SaveYearsSuite::RunSave(benchmark::State& state, Engine engine, int32_t years) {
  try {
    dialog::frmFiscal& form = *Get(engine, years).form;
    for (auto _ : state) {
      if (!form.SavePro()) {
        state.SkipWithError("SavePro answered False");
        break;
      }
    }
    m_session.ExpectNothingShown();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// The probe's own figure of the save is the manual time; its opening, the
// child's start and the libraries' loading are not part of it.
void SaveYearsSuite::RunPeak(benchmark::State& state, Engine engine, int32_t years) {
  try {
    BenchAccountSet& set = *Get(engine, years).set;
    RunProbe(state, {m_probePath, set.ConnectString(), set.Context(), "--save"}, "save_seconds");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace ostrel::bench
