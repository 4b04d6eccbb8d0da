#include "app/open_command.h"

#include <fstream>
#include <iostream>
#include <memory>

#include <QApplication>

#include "app/component_library.h"
#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/script_driver.h"
#include "app/secret_source.h"
#include "gui/qt_ui.h"
#include "host/host_components.h"
#include "host/lang_info.h"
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
  return BuildLoginContext(connectString, options.user, languageId);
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

int RunScripted(ComponentLibrary& library, const std::string& context, const std::string& scriptFile) {
  std::vector<Action> actions = LoadScript(scriptFile);
  Transcript transcript(std::cout);
  ScriptDriver driver(std::move(actions), transcript);
  platform::HeadlessUi ui;
  driver.Attach(ui);
  bool saved = false;
  {
    const platform::ScopedUi scoped(ui);
    saved = library.WinShow(context);
  }
  if (auto stop = driver.StopReason(ui)) throw LaunchError("--script " + scriptFile + ", " + *stop);
  transcript.Result(saved);
  return saved ? kExitSaved : kExitNotSaved;
}

int RunWindowed(ComponentLibrary& library, const std::string& context, const std::string& languageId,
                const std::optional<std::string>& screenshot) {
  int argc = 1;
  char name[] = "ostrel";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationName("ostrel");
  gui::QtUi ui(languageId);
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
  if (options.language) host::SetHostLanguage(*options.language);
  const std::string languageId = options.language ? *options.language : host::LangInfo().CurrentLanguage();
  const std::string context = LoginContext(options, languageId);
  host::RegisterHostComponents();
  ComponentLibrary library;
  if (options.script) return RunScripted(library, context, *options.script);
  return RunWindowed(library, context, languageId, options.screenshot);
}

}  // namespace ostrel::app
