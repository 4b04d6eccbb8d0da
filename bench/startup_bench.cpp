#include "startup_bench.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "platform/error.h"

namespace ostrel::bench {

namespace {

const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

// The error_code overload reports a missing file instead of throwing; size is then the largest
// value of its type, so error has to be tested too.
bool NonEmptyFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return !error && size > 0;
}

}  // namespace

StartupSuite::StartupSuite(std::string launcherPath, std::string barePath, std::string sameFormPath, int repetitions)
    : m_launcherPath(std::move(launcherPath)),
      m_barePath(std::move(barePath)),
      m_sameFormPath(std::move(sameFormPath)),
      m_repetitions(repetitions) {}

void StartupSuite::Register() {
  const std::pair<const char*, Variant> variants[] = {
      {kBareName, Variant::Bare},
      {kLauncherName, Variant::Launcher},
      {kBareLoadName, Variant::BareLoad},
      {kLauncherLoadName, Variant::LauncherLoad},
      {kLauncherHeadlessName, Variant::LauncherHeadless},
      {kBareTextName, Variant::BareText},
      {kSameFormFrameName, Variant::SameFormFrame},
      {kLauncherFrameName, Variant::LauncherFrame},
  };
  for (const auto& [name, variant] : variants) {
    benchmark::RegisterBenchmark(name, [this, v = variant](benchmark::State& state) { RunVariant(state, v); })
        ->Iterations(1)
        ->Repetitions(m_repetitions)
        ->DisplayAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

const std::string& StartupSuite::DemoSet() {
  if (!m_demoSet.empty()) return m_demoSet;
  const std::string path = m_folder.Path() + "/demo.db";
  const ChildResult init = RunChild({m_launcherPath, "init", path, "--demo"});
  if (init.exitCode != 0) {
    throw platform::Error(platform::kErrInvalidCall, "ostrel init --demo failed", "ostrel.bench");
  }
  // Kept only after init succeeded, so a failed attempt is repeated by the next caller that needs
  // the set.
  m_demoSet = path;
  return m_demoSet;
}

// The launcher's exit status answers whether something was saved: 1 (nothing
// saved) is what a run that only closes the dialog answers.
void StartupSuite::RunVariant(benchmark::State& state, Variant variant) {
  const bool launcher = variant == Variant::Launcher || variant == Variant::LauncherLoad ||
                        variant == Variant::LauncherHeadless || variant == Variant::LauncherFrame;
  const bool sameForm = variant == Variant::SameFormFrame;
  const std::string& program = launcher ? m_launcherPath : sameForm ? m_sameFormPath : m_barePath;
  if (program.empty()) {
    state.SkipWithError(launcher   ? "the launcher ostrel was not built"
                        : sameForm ? "same_form_dialog was not built"
                                   : "bare_qt_dialog was not built");
    return;
  }
  try {
    const std::string png = m_folder.Path() + (launcher ? "/ostrel.png" : sameForm ? "/same-form.png" : "/bare.png");
    std::vector<std::string> argv{program};
    switch (variant) {
      case Variant::Bare:
        argv.push_back(png);
        break;
      case Variant::SameFormFrame:
        argv.push_back(png);
        break;
      case Variant::Launcher:
      case Variant::LauncherFrame:
        argv.insert(argv.end(), {"open", DemoSet(), "--lang", "chs", "--screenshot", png});
        break;
      case Variant::BareText:
        argv.insert(argv.end(), {"--text", png});
        break;
      case Variant::BareLoad:
        argv.push_back("--load-only");
        break;
      case Variant::LauncherLoad:
        argv.push_back("--version");
        break;
      case Variant::LauncherHeadless: {
        const std::string script = m_folder.Path() + "/no-actions.jsonl";
        std::ofstream(script).flush();
        argv.insert(argv.end(), {"open", DemoSet(), "--lang", "chs", "--script", script});
        break;
      }
    }
    const bool toFirstFrame = variant == Variant::SameFormFrame || variant == Variant::LauncherFrame;
    const bool writesPicture =
        toFirstFrame || variant == Variant::Bare || variant == Variant::Launcher || variant == Variant::BareText;
    const bool closesDialog =
        variant == Variant::Launcher || variant == Variant::LauncherHeadless || variant == Variant::LauncherFrame;
    for (auto _ : state) {
      std::error_code ignored;
      std::filesystem::remove(png, ignored);
      const ChildResult child = toFirstFrame ? RunChildWatching(argv, kOffscreen, png) : RunChild(argv, kOffscreen);
      const bool exitedAsExpected = child.exitCode == 0 || (closesDialog && child.exitCode == 1);
      if (!exitedAsExpected || (writesPicture && !NonEmptyFile(png)) || (toFirstFrame && !child.secondsToFile)) {
        state.SkipWithError((program + " failed (exit status " + std::to_string(child.exitCode) + ")").c_str());
        break;
      }
      state.SetIterationTime(toFirstFrame ? *child.secondsToFile : child.seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace ostrel::bench
