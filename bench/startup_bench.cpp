#include "startup_bench.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "child_process.h"
#include "platform/error.h"

namespace ostrel::bench {

namespace {

const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

}  // namespace

StartupSuite::StartupSuite(std::string launcherPath, std::string barePath, int repetitions)
    : m_launcherPath(std::move(launcherPath)), m_barePath(std::move(barePath)), m_repetitions(repetitions) {}

void StartupSuite::Register() {
  benchmark::RegisterBenchmark(kBareName, [this](benchmark::State& state) { RunBare(state); })
      ->Iterations(1)
      ->Repetitions(m_repetitions)
      ->DisplayAggregatesOnly(true)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kLauncherName, [this](benchmark::State& state) { RunLauncher(state); })
      ->Iterations(1)
      ->Repetitions(m_repetitions)
      ->DisplayAggregatesOnly(true)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

const std::string& StartupSuite::DemoSet() {
  if (!m_demoSet.empty()) return m_demoSet;
  const std::string path = m_folder.Path() + "/demo.db";
  const ChildResult init = RunChild({m_launcherPath, "init", path, "--demo"});
  if (init.exitCode != 0) {
    throw platform::Error(platform::kErrInvalidCall, "ostrel init --demo failed", "ostrel.bench");
  }
  m_demoSet = path;
  return m_demoSet;
}

void StartupSuite::RunBare(benchmark::State& state) {
  const std::string png = m_folder.Path() + "/bare.png";
  Run(state, {m_barePath, png}, png, false);
}

// The launcher answers whether something was saved: 1 (nothing saved) is what
// a screenshot run that closes the dialog answers.
void StartupSuite::RunLauncher(benchmark::State& state) {
  if (m_launcherPath.empty()) {
    state.SkipWithError("the launcher ostrel was not built");
    return;
  }
  try {
    const std::string png = m_folder.Path() + "/ostrel.png";
    Run(state, {m_launcherPath, "open", DemoSet(), "--lang", "chs", "--screenshot", png}, png, true);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void StartupSuite::Run(benchmark::State& state, const std::vector<std::string>& argv, const std::string& png,
                       bool anyExitCode) {
  try {
    for (auto _ : state) {
      std::error_code error;
      std::filesystem::remove(png, error);
      const ChildResult child = RunChild(argv, kOffscreen);
      const bool exitedAsExpected = anyExitCode ? (child.exitCode == 0 || child.exitCode == 1) : child.exitCode == 0;
      const auto size = std::filesystem::file_size(png, error);
      if (!exitedAsExpected || error || size == 0) {
        state.SkipWithError((argv.front() + " did not write its picture").c_str());
        break;
      }
      state.SetIterationTime(child.seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace ostrel::bench
