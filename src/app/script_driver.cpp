#include "app/script_driver.h"

#include <stdexcept>

#include "app/echo.h"
#include "localisation/mdl_language.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/period_grid.h"

namespace ostrel::app {

namespace {

// Ends the run from inside the modal script; not a platform Error, so that no
// handler of the dialog takes it for a failure to report.
class StopRun : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace

// Counts the answers at the head of the script: Answer, Answer, Click gives m_firstAction 2. A
// script of answers alone gives its full size, which leaves RunModal nothing to do.
ScriptDriver::ScriptDriver(std::vector<Action> actions, Transcript& transcript)
    : m_actions(std::move(actions)), m_transcript(&transcript) {
  while (m_firstAction < m_actions.size() && m_actions[m_firstAction].kind == Action::Kind::Answer) ++m_firstAction;
}

void ScriptDriver::Attach(platform::HeadlessUi& ui) {
  m_ui = &ui;
  for (std::size_t i = 0; i < m_firstAction; ++i) ui.QueueAnswer(m_actions[i].answer);
  // Both callbacks capture this, so the driver must stay at the same address and outlive the calls
  // ui makes to them.
  ui.SetEventSink([this](const platform::UiEvent& event) { m_transcript->UiEvent(event); });
  ui.SetModalScript([this](platform::Form& form) { RunModal(form); });
}

std::optional<std::string> ScriptDriver::StopReason(const platform::HeadlessUi& ui) const {
  if (m_stop) return m_stop;
  if (!ui.Unanswered().empty()) {
    // A box while the dialog opened, before any action ran.
    return "a message box found no queued answer while the dialog opened: " + ui.Unanswered().front();
  }
  return std::nullopt;
}

template <class T>
T& ScriptDriver::Find(platform::Form& form, const std::string& name, const Action& action) {
  // The cast of a null pointer is null, so a missing name and a control of another type end in the
  // same stop.
  auto* control = dynamic_cast<T*>(form.FindControl(name));
  if (control == nullptr) {
    m_stop = "line " + std::to_string(action.line) + ": the dialog has no control " + name;
    throw StopRun(*m_stop);
  }
  return *control;
}

void ScriptDriver::RunModal(platform::Form& form) {
  if (m_ran) return;  // a nested modal form gets no actions of this script
  m_ran = true;
  for (std::size_t i = m_firstAction; i < m_actions.size(); ++i) {
    const Action& action = m_actions[i];
    m_currentLine = action.line;
    // An answer is queued only when its turn comes, so it must stand before the action whose
    // message box needs it. It is queued even after the form has closed, as this test precedes
    // IsLoaded.
    if (action.kind == Action::Kind::Answer) {
      m_ui->QueueAnswer(action.answer);
      continue;
    }
    if (!form.IsLoaded()) {
      m_transcript->Ignored(action.line, "the dialog has closed");
      continue;
    }
    try {
      Run(action, form);
    } catch (const platform::UnansweredMessageBox& unanswered) {
      m_stop = "line " + std::to_string(action.line) + ": " + unanswered.what();
      throw;
    } catch (const platform::Error& error) {
      // A failure the dialog's handlers let out reaches the person as a
      // message; the dialog stays as the handler left it.
      m_transcript->Error(action.line, error.Number(), localisation::DescribeError(error));
    }
  }
}

void ScriptDriver::Run(const Action& action, platform::Form& form) {
  using Kind = Action::Kind;
  switch (action.kind) {
    case Kind::Click: {
      platform::Control* control = form.FindControl(action.name);
      bool taken = false;
      if (auto* button = dynamic_cast<platform::CommandButton*>(control); button != nullptr) {
        taken = button->UserClick();
      } else if (auto* check = dynamic_cast<platform::CheckBox*>(control); check != nullptr) {
        taken = check->UserClick();
      } else if (auto* option = dynamic_cast<platform::OptionButton*>(control); option != nullptr) {
        taken = option->UserClick();
      } else {
        m_stop = "line " + std::to_string(action.line) + ": the dialog has no control " + action.name + " to click";
        throw StopRun(*m_stop);
      }
      if (!taken) m_transcript->Ignored(action.line, action.name + " is disabled");
      return;
    }
    case Kind::Spin: {
      auto& upDown = Find<platform::UpDown>(form, action.name, action);
      if (!upDown.Enabled()) {
        m_transcript->Ignored(action.line, action.name + " is disabled");
        return;
      }
      for (int step = 0; step < (action.by < 0 ? -action.by : action.by) && form.IsLoaded(); ++step) {
        if (!(action.by > 0 ? upDown.UserClickUp() : upDown.UserClickDown())) {
          // A handler disabled the up-down under the person's clicks.
          m_transcript->Ignored(action.line, action.name + " is disabled");
          return;
        }
      }
      return;
    }
    case Kind::Node: {
      auto& tree = Find<platform::TreeView>(form, "tvwPeriod", action);
      if (tree.Nodes().Find(action.name) == nullptr) {
        m_stop = "line " + std::to_string(action.line) + ": the tree has no node \"" + EchoOf(action.name) + "\"";
        throw StopRun(*m_stop);
      }
      if (!tree.UserClickNode(action.name)) m_transcript->Ignored(action.line, "tvwPeriod is disabled");
      return;
    }
    case Kind::Edit:
    case Kind::Type: {
      auto& grid = Find<platform::PeriodGrid>(form, "qr", action);
      std::string why;
      if (!grid.Enabled()) {
        why = "the grid is disabled";
      } else if (action.row < 2 || action.row > grid.RowCount() || action.col < 1 ||
                 action.col > platform::PeriodGrid::kColumns) {
        why = "the grid has no cell [" + std::to_string(action.row) + ", " + std::to_string(action.col) + "]";
      } else if (action.col == 1) {
        why = "column 1 is not editable";
      } else if (grid.Cell(action.row, action.col).CellLocked()) {
        why = "the cell is locked";
      }
      if (why.empty() && !grid.BeginEdit(action.row, action.col)) why = "the grid refused the edit";
      if (!why.empty()) {
        m_transcript->Ignored(action.line, why);
        return;
      }
      grid.TypeText(action.text);
      if (action.kind == Kind::Edit) grid.EndEdit();
      return;
    }
    case Kind::Activate:
      form.Activate();
      return;
    case Kind::CloseBox:
      form.PressCloseBox();
      return;
    case Kind::Dump:
      m_transcript->State(form);
      return;
    case Kind::Answer:
      return;  // queued by RunModal
  }
}

}  // namespace ostrel::app
