// The headless UI backend: answers message boxes from a queue, records
// everything a person would have seen, and runs a modal form by activating it
// and then running the person's actions (a callback). When the actions end with
// the form still loaded it presses the close box, as a person leaving would.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui_backend.h"

namespace ostrel::platform {

struct UiEvent {
  enum class Kind { MessageBox, Notation, ModalStart, ModalEnd, Pointer };
  Kind kind;
  std::string title;
  std::string text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  MsgAnswer answer = MsgAnswer::Ok;
  MousePointer pointer = MousePointer::Default;
};

// Raised by a message box that has no queued answer. It is not a platform
// Error, so that no handler of the dialog mistakes it for a failure to report.
class UnansweredMessageBox : public std::logic_error {
 public:
  explicit UnansweredMessageBox(const std::string& what) : std::logic_error(what) {}
};

class HeadlessUi : public UiBackend {
 public:
  void QueueAnswer(MsgAnswer answer) { m_answers.push_back(answer); }
  std::size_t PendingAnswers() const { return m_answers.size(); }

  // What the person does while a form runs modally. Runs once per RunModal,
  // after the first activation.
  void SetModalScript(std::function<void(Form&)> script) { m_script = std::move(script); }

  // Called for every event as it happens (the scripted driver's transcript).
  void SetEventSink(std::function<void(const UiEvent&)> sink) { m_sink = std::move(sink); }

  const std::vector<UiEvent>& Events() const { return m_events; }
  std::vector<UiEvent> MessageBoxes() const;
  std::vector<UiEvent> Notations() const;
  // Message boxes that found no answer; tests expect none.
  const std::vector<std::string>& Unanswered() const { return m_unanswered; }
  void ClearEvents() { m_events.clear(); }

  MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override;
  void ShowNotation(const std::string& title, const std::string& text) override;
  void RunModal(Form& form) override;
  double TwipsPerPixelX() const override { return m_twipsPerPixel; }
  double TwipsPerPixelY() const override { return m_twipsPerPixel; }
  void SetTwipsPerPixel(double value) { m_twipsPerPixel = value; }
  void PointerChanged(Form& form, MousePointer pointer) override;

 private:
  void Record(UiEvent event);
  std::deque<MsgAnswer> m_answers;
  std::vector<UiEvent> m_events;
  std::vector<std::string> m_unanswered;
  std::function<void(Form&)> m_script;
  std::function<void(const UiEvent&)> m_sink;
  double m_twipsPerPixel = 15.0;
};

}  // namespace ostrel::platform
