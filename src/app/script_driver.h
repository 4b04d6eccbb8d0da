// Runs a dialog from a script on the headless backend: answers standing
// before the first action are queued before WinShow; the rest of the lines
// run in order once the form is shown modally, each through the control
// models' User* calls, as a person's action. A run stops (Stopped()) at a
// message box without a queued answer, an unknown node or a control the form
// does not have; the form is then closed and the launcher exits with 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/transcript.h"
#include "platform/headless_ui.h"

namespace ostrel::app {

class ScriptDriver {
 public:
  ScriptDriver(std::vector<Action> actions, Transcript& transcript);

  // Queues the leading answers and installs the modal script and the event
  // sink on ui. Call before WinShow.
  void Attach(platform::HeadlessUi& ui);
  // After WinShow: why the run stopped, naming the line, if it did.
  std::optional<std::string> StopReason(const platform::HeadlessUi& ui) const;

 private:
  void RunModal(platform::Form& form);
  void Run(const Action& action, platform::Form& form);
  template <class T>
  T& Find(platform::Form& form, const std::string& name, const Action& action);

  std::vector<Action> m_actions;
  std::size_t m_firstAction = 0;  // actions before it are answers queued up front
  Transcript* m_transcript;
  platform::HeadlessUi* m_ui = nullptr;
  int m_currentLine = 0;
  bool m_ran = false;
  std::optional<std::string> m_stop;
};

}  // namespace ostrel::app
