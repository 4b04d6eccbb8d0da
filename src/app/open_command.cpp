#include "app/open_command.h"

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/account_set_chooser.h"
#include "app/component_library.h"
#include "app/echo.h"
#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/person_language.h"
#include "app/running_account.h"
#include "app/script_driver.h"
#include "app/secret_source.h"
#include "app/transcript.h"
#include "app/x_display.h"
#include "gui/font_configuration.h"
#include "gui/qt_language.h"
#include "gui/qt_ui.h"
#include "host/host_components.h"
#include "platform/headless_ui.h"

namespace ostrel::app {

namespace {

std::string LoginContext(const OpenOptions& options, const std::string& languageId) {
  if (options.context) return ResolveSecret(*options.context, "--context", SecretFileRead::WholeFile);
  std::string connectString;
  if (options.path) {
    connectString = SqliteConnectString(*options.path);
  } else if (options.connect) {
    connectString = ResolveSecret(*options.connect, "--connect");
  } else if (auto fromEnvironment = ConnectFromEnvironment()) {
    connectString = *fromEnvironment;
  } else {
    throw LaunchError("open: give PATH, --connect or --context (see ostrel open --help)");
  }
  return BuildLoginContext(connectString, options.user ? *options.user : RunningAccountName(), languageId);
}

std::vector<Action> LoadScript(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw LaunchError("--script: cannot read " + file);
  try {
    return ReadScript(in);
  } catch (const ScriptError& error) {
    throw LaunchError("--script " + file + ", " + error.what());
  }
}

int RunScripted(ComponentLibrary& library, const std::string& context, const std::string& scriptFile,
                std::optional<LauncherTexts> dryRun) {
  // The whole script is read before anything else, so a malformed last line ends the run before
  // the dialog opens.
  std::vector<Action> actions = LoadScript(scriptFile);
  Transcript transcript(std::cout);
  // This object and previews are given the transcript and are declared after it, so they are
  // destroyed before it. Both have to live until WinShow has returned; previews stays empty unless
  // this is a dry run.
  const SaveStagesInTranscript saveStages(transcript);
  std::optional<SavePreviewsInTranscript> previews;
  if (dryRun) previews.emplace(transcript, std::move(*dryRun));
  ScriptDriver driver(std::move(actions), transcript);
  platform::HeadlessUi ui;
  driver.Attach(ui);
  bool saved = false;
  {
    const platform::ScopedUi scoped(ui);
    saved = library.WinShow(context);
  }
  // Asked before the result is written: a script that stopped ends in a LaunchError without a
  // result line, whatever WinShow answered.
  if (auto stop = driver.StopReason(ui)) throw LaunchError("--script " + scriptFile + ", " + *stop);
  transcript.Result(saved);
  return saved ? kExitSaved : kExitNotSaved;
}

// Has to name the same sources as LoginContext. One accepted there but missing here would bring up
// the file picker although an account set was given.
bool HasAccountSet(const OpenOptions& options) {
  return options.path || options.connect || options.context || ConnectFromEnvironment();
}

// An empty variable counts as not set, so DISPLAY="" is treated like no display at all.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Qt aborts the process when it finds no display, or when DISPLAY names one
// that does not answer. A picture needs none: it is rendered offscreen; a
// window does, and its absence is a launch error that says what works
// instead, the same sentence whichever way the display is missing.
void PrepareDisplay(const std::optional<std::string>& screenshot) {
  if (IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY")) return;
  std::string missing;
  if (!IsSet("DISPLAY")) {
    missing = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  } else if (!XDisplayAnswers()) {
    missing = "DISPLAY is " + EchoOf(std::getenv("DISPLAY")) + ", but no X server answers there";
  } else {
    return;
  }
  if (screenshot) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return;
  }
  throw LaunchError("open: there is no display (" + missing +
                    "), so the dialog cannot be shown; "
                    "run it from a script with --script FILE, or save a picture of it with --screenshot PNG");
}

int RunWindowed(const OpenOptions& given, const std::string& languageId) {
  PrepareDisplay(given.screenshot);
  gui::LoadFontConfiguration();
  int argc = 1;
  char name[] = "ostrel";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationName("ostrel");
  const gui::QtLanguage qtLanguage(languageId);

  OpenOptions options = given;
  gui::QtUi ui(languageId);
  // Started from the menu, or with no account set named: the person picks one.
  if (!HasAccountSet(options) && !options.screenshot) {
    options.path = ChooseAccountSet(languageId, ui);
    if (!options.path) return kExitNotSaved;
  }
  const std::string context = LoginContext(options, languageId);
  ComponentLibrary library;
  const std::optional<std::string>& screenshot = options.screenshot;
  if (screenshot) ui.SetScreenshot(*screenshot);
  bool saved = false;
  {
    const platform::ScopedUi scoped(ui);
    saved = library.WinShow(context);
  }
  if (screenshot) {
    if (ui.ScreenshotError()) throw LaunchError("--screenshot: " + *ui.ScreenshotError());
    std::error_code ec;
    if (!std::filesystem::exists(*screenshot, ec)) {
      throw LaunchError("--screenshot: the dialog was not shown, no picture was taken");
    }
    std::cout << *screenshot << "\n";
  }
  return saved ? kExitSaved : kExitNotSaved;
}

}  // namespace

int RunOpen(const OpenOptions& options) {
  const std::string languageId = ChoosePersonLanguage(options.language);
  host::RegisterHostComponents();
  if (!options.script) return RunWindowed(options, languageId);
  // Built before the ComponentLibrary exists, so a usage error is reported without touching the
  // library.
  const std::string context = LoginContext(options, languageId);
  ComponentLibrary library;
  std::optional<LauncherTexts> dryRun;
  if (options.dryRun) dryRun.emplace(languageId);
  return RunScripted(library, context, *options.script, std::move(dryRun));
}

}  // namespace ostrel::app
