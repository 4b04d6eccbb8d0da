#include "platform/form.h"

#include <utility>

#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::platform {

Form::Form(std::string name) : m_name(std::move(name)) {}

void Form::SetCaption(std::string caption) {
  m_caption = std::move(caption);
  Changed();
}

void Form::SetClientSize(int widthTwips, int heightTwips) {
  m_clientWidth = widthTwips;
  m_clientHeight = heightTwips;
  Changed();
}

void Form::SetFont(FontSpec font) {
  m_font = std::move(font);
  Changed();
}

void Form::SetBorderStyle(FormBorderStyle style) {
  m_borderStyle = style;
  Changed();
}

void Form::SetMinButton(bool present) {
  m_minButton = present;
  Changed();
}

void Form::SetMaxButton(bool present) {
  m_maxButton = present;
  Changed();
}

void Form::SetStartUpPosition(FormStartUpPosition position) {
  m_startUpPosition = position;
  Changed();
}

void Form::SetIconKey(std::string key) {
  m_iconKey = std::move(key);
  Changed();
}

Control* Form::FindControl(const std::string& name, int index) const {
  for (Control* control : m_controls) {
    if (control->Index() == index && EqualsNoCase(control->Name(), name)) return control;
  }
  return nullptr;
}

CommandButton* Form::DefaultButton() const {
  for (Control* control : m_controls) {
    auto* button = dynamic_cast<CommandButton*>(control);
    if (button != nullptr && button->IsDefault()) return button;
  }
  return nullptr;
}

CommandButton* Form::CancelButton() const {
  for (Control* control : m_controls) {
    auto* button = dynamic_cast<CommandButton*>(control);
    if (button != nullptr && button->IsCancel()) return button;
  }
  return nullptr;
}

// Marked loaded before OnLoad runs, so that the load handler touching the
// form's controls does not load it a second time.
void Form::EnsureLoaded() {
  if (m_loaded) return;
  m_loaded = true;
  Changed();
  OnLoad();
}

void Form::Activate() {
  OnActivate();
}

// Unloading is never refused. The form counts as unloaded while OnUnload runs,
// so that a nested Unload from the handler does nothing.
void Form::Unload() {
  if (!m_loaded) return;
  m_loaded = false;
  m_shown = false;
  try {
    OnUnload();
  } catch (...) {
    Changed();
    throw;
  }
  Changed();
}

void Form::PressCloseBox() {
  Unload();
}

void Form::ShowModal() {
  EnsureLoaded();
  if (!m_loaded) return;  // the load handler unloaded the form again
  m_shown = true;
  Changed();
  try {
    Ui().RunModal(*this);
  } catch (...) {
    m_shown = false;
    throw;
  }
  m_shown = false;
  Changed();
}

void Form::SetPointer(MousePointer pointer) {
  m_pointer = pointer;
  Ui().PointerChanged(*this, pointer);
  Changed();
}

void Form::AddControl(Control& control) {
  m_controls.push_back(&control);
}

void Form::Changed() {
  if (m_observer) m_observer(*this);
}

}  // namespace ostrel::platform
