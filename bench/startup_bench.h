// Start-up: `ostrel open PATH --screenshot PNG` on a demo account set against
// bare_qt_dialog, both offscreen. Each repetition runs the program once and
// takes the wall time from spawn to exit: both show a dialog, let Qt paint
// it, grab it to a PNG and exit, so the difference is what the launcher, the
// component library, the database and the dialog add before the dialog shows.
//
// Four more runs split that difference, for reading it: each program only
// loading its libraries (bare_qt_dialog --load-only, ostrel --version), the
// launcher opening the dialog headless (--script with no actions), which is
// everything but Qt, and the bare dialog with a Chinese caption and a text box
// in the form's two faces (bare_qt_dialog --text), which is what any text
// costs: the empty dialog opens no font at all.
//
// The yardstick with the same form (same_form_dialog: the period form's
// controls, captions and faces in plain Qt, no database) and the launcher are
// also timed to their first painted frame: from spawn to the moment each has
// closed the picture of that frame it wrote, so that neither's exit counts.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "temp_folder.h"

namespace ostrel::bench {

class StartupSuite {
 public:
  StartupSuite(std::string launcherPath, std::string barePath, std::string sameFormPath, int repetitions);
  void Register();

  static constexpr const char* kBareName = "Startup/bare_qt_dialog";
  static constexpr const char* kLauncherName = "Startup/ostrel_open_screenshot";
  static constexpr const char* kBareLoadName = "Startup/bare_qt_dialog_load_only";
  static constexpr const char* kLauncherLoadName = "Startup/ostrel_version";
  static constexpr const char* kLauncherHeadlessName = "Startup/ostrel_open_headless_script";
  static constexpr const char* kBareTextName = "Startup/bare_qt_dialog_text";
  static constexpr const char* kSameFormFrameName = "Startup/same_form_dialog_first_frame";
  static constexpr const char* kLauncherFrameName = "Startup/ostrel_open_screenshot_first_frame";

 private:
  enum class Variant {
    Bare,
    Launcher,
    BareLoad,
    LauncherLoad,
    LauncherHeadless,
    BareText,
    SameFormFrame,
    LauncherFrame
  };
  void RunVariant(benchmark::State& state, Variant variant);
  const std::string& DemoSet();  // made by `ostrel init PATH --demo` on first use

  std::string m_launcherPath;
  std::string m_barePath;
  std::string m_sameFormPath;
  int m_repetitions;
  TempFolder m_folder;
  std::string m_demoSet;
};

}  // namespace ostrel::bench
