// What the dialog needs of a screen: modal runs, message boxes, the notation
// dialog, twips per pixel and the mouse pointer. The headless backend serves
// tests and the scripted driver; the Qt backend lives in src/gui.
#pragma once

#include <string>

namespace ostrel::platform {

class Form;
enum class MousePointer;

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Warning, Question, Information };
enum class MsgAnswer { Ok, Yes, No };

class UiBackend {
 public:
  virtual ~UiBackend() = default;
  virtual MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) = 0;
  // The host's message dialog ("QrNotation.Notation"): shows text under title.
  virtual void ShowNotation(const std::string& title, const std::string& text) = 0;
  // Runs the loaded form until it is unloaded.
  virtual void RunModal(Form& form) = 0;
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  virtual void PointerChanged(Form& form, MousePointer pointer) = 0;
};

// The backend in use; the process starts with a headless one that refuses every
// message box (see HeadlessUi), so that nothing waits for a screen by accident.
UiBackend& Ui();
void SetUi(UiBackend* backend);  // nullptr restores the default

class ScopedUi {
 public:
  explicit ScopedUi(UiBackend& backend);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UiBackend* m_previous;
};

}  // namespace ostrel::platform
