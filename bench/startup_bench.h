// Start-up: `ostrel open PATH --screenshot PNG` on a demo account set against
// bare_qt_dialog, both offscreen. Each repetition runs the program once and
// takes the wall time from spawn to exit: both show a dialog, let Qt paint
// it, grab it to a PNG and exit, so the difference is what the launcher, the
// component library, the database and the dialog add before the dialog shows.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "temp_folder.h"

namespace ostrel::bench {

class StartupSuite {
 public:
  StartupSuite(std::string launcherPath, std::string barePath, int repetitions);
  void Register();

  static constexpr const char* kBareName = "Startup/bare_qt_dialog";
  static constexpr const char* kLauncherName = "Startup/ostrel_open_screenshot";

 private:
  void RunBare(benchmark::State& state);
  void RunLauncher(benchmark::State& state);
  const std::string& DemoSet();  // made by `ostrel init PATH --demo` on first use
  // Runs the program once per iteration and checks that it wrote the PNG.
  void Run(benchmark::State& state, const std::vector<std::string>& argv, const std::string& png, bool anyExitCode);

  std::string m_launcherPath;
  std::string m_barePath;
  int m_repetitions;
  TempFolder m_folder;
  std::string m_demoSet;
};

}  // namespace ostrel::bench
