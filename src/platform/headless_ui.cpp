#include "platform/headless_ui.h"

#include <utility>

namespace ostrel::platform {

namespace {

bool Fits(MsgAnswer answer, MsgButtons buttons) {
  if (buttons == MsgButtons::Ok) return answer == MsgAnswer::Ok;
  return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
}

const char* AnswerName(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok:
      return "Ok";
    case MsgAnswer::Yes:
      return "Yes";
    case MsgAnswer::No:
      return "No";
  }
  return "?";
}

}  // namespace

std::vector<UiEvent> HeadlessUi::MessageBoxes() const {
  std::vector<UiEvent> result;
  for (const UiEvent& event : m_events) {
    if (event.kind == UiEvent::Kind::MessageBox) result.push_back(event);
  }
  return result;
}

std::vector<UiEvent> HeadlessUi::Notations() const {
  std::vector<UiEvent> result;
  for (const UiEvent& event : m_events) {
    if (event.kind == UiEvent::Kind::Notation) result.push_back(event);
  }
  return result;
}

// A box that finds no fitting answer is not recorded as an event (no one
// answered it); it goes to Unanswered() and ends the run with the exception.
MsgAnswer HeadlessUi::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) {
  if (m_answers.empty()) {
    m_unanswered.push_back(text);
    throw UnansweredMessageBox("message box without a queued answer: [" + title + "] " + text);
  }
  MsgAnswer answer = m_answers.front();
  m_answers.pop_front();
  if (!Fits(answer, buttons)) {
    m_unanswered.push_back(text);
    throw UnansweredMessageBox(std::string("queued answer ") + AnswerName(answer) + " does not fit the buttons of: [" +
                               title + "] " + text);
  }
  UiEvent event{UiEvent::Kind::MessageBox, title, text};
  event.buttons = buttons;
  event.icon = icon;
  event.answer = answer;
  Record(std::move(event));
  return answer;
}

void HeadlessUi::ShowNotation(const std::string& title, const std::string& text) {
  Record(UiEvent{UiEvent::Kind::Notation, title, text});
}

void HeadlessUi::RunModal(Form& form) {
  Record(UiEvent{UiEvent::Kind::ModalStart, form.Caption(), form.Name()});
  try {
    form.Activate();
    // A copy: the script may replace the backend's script for a nested form.
    std::function<void(Form&)> script = m_script;
    if (script && form.IsLoaded()) script(form);
    if (form.IsLoaded()) form.PressCloseBox();
  } catch (...) {
    // The person is gone: close the window so that its resources are released,
    // then let the first failure through unchanged.
    try {
      if (form.IsLoaded()) form.PressCloseBox();
    } catch (...) {
    }
    Record(UiEvent{UiEvent::Kind::ModalEnd, form.Caption(), form.Name()});
    throw;
  }
  Record(UiEvent{UiEvent::Kind::ModalEnd, form.Caption(), form.Name()});
}

void HeadlessUi::PointerChanged(Form& form, MousePointer pointer) {
  UiEvent event{UiEvent::Kind::Pointer, form.Caption(), form.Name()};
  event.pointer = pointer;
  Record(std::move(event));
}

void HeadlessUi::Record(UiEvent event) {
  m_events.push_back(std::move(event));
  if (m_sink) m_sink(m_events.back());
}

}  // namespace ostrel::platform
