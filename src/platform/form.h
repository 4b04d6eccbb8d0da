// A form: the window of a dialog as a model. It is created unloaded; the first
// EnsureLoaded (the legacy "first touch" of a control) runs OnLoad. ShowModal
// hands the form to the UI backend, which runs it until Unload.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"

namespace ostrel::platform {

enum class MousePointer { Default, Arrow, Hourglass };

// The window's frame. A fixed border keeps the client size the design gives;
// a sizable one lets the person resize the window.
enum class FormBorderStyle { None, FixedSingle, Sizable, FixedDialog };
// Where the window appears when it is shown. CenterOwner centres it on the
// window that owns it, or on the screen when there is none.
enum class FormStartUpPosition { Manual, CenterOwner, CenterScreen, WindowsDefault };

class Form {
 public:
  explicit Form(std::string name);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return m_name; }
  const std::string& Caption() const { return m_caption; }
  void SetCaption(std::string caption);
  int ClientWidth() const { return m_clientWidth; }    // twips
  int ClientHeight() const { return m_clientHeight; }  // twips
  void SetClientSize(int widthTwips, int heightTwips);
  const FontSpec& Font() const { return m_font; }
  void SetFont(FontSpec font);
  const FontSpec& DesignFont() const { return m_designFont; }
  void SetDesignFont(FontSpec font) {
    m_designFont = font;
    m_font = std::move(font);
  }

  // Window properties of the design. The defaults are those of a plain form:
  // sizable, both buttons, placed by the window system, no icon of its own.
  // The close box is always present.
  FormBorderStyle BorderStyle() const { return m_borderStyle; }
  void SetBorderStyle(FormBorderStyle style);
  bool MinButton() const { return m_minButton; }
  void SetMinButton(bool present);
  bool MaxButton() const { return m_maxButton; }
  void SetMaxButton(bool present);
  FormStartUpPosition StartUpPosition() const { return m_startUpPosition; }
  void SetStartUpPosition(FormStartUpPosition position);
  // Names the window's icon for the front end; empty: the application's own.
  const std::string& IconKey() const { return m_iconKey; }
  void SetIconKey(std::string key);

  // Controls in focus (tab) order.
  const std::vector<Control*>& Controls() const { return m_controls; }
  Control* FindControl(const std::string& name, int index = -1) const;
  CommandButton* DefaultButton() const;
  CommandButton* CancelButton() const;

  bool IsLoaded() const { return m_loaded; }
  void EnsureLoaded();   // runs OnLoad the first time after creation or unload
  void Activate();       // the window became active: runs OnActivate
  void Unload();         // runs OnUnload; the modal run ends
  void PressCloseBox();  // the title bar's close box: unloads, asks nothing
  void ShowModal();      // loads, then the backend runs the form until unloaded
  bool IsShown() const { return m_shown; }

  MousePointer Pointer() const { return m_pointer; }
  void SetPointer(MousePointer pointer);

  // Observer for form-level changes (caption, size, font, window properties,
  // pointer, load state).
  void SetObserver(std::function<void(Form&)> observer) { m_observer = std::move(observer); }

 protected:
  void AddControl(Control& control);  // in focus order
  virtual void OnLoad() {}
  virtual void OnActivate() {}
  virtual void OnUnload() {}

 private:
  void Changed();
  std::string m_name;
  std::string m_caption;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  FontSpec m_font;
  FontSpec m_designFont;
  FormBorderStyle m_borderStyle = FormBorderStyle::Sizable;
  bool m_minButton = true;
  bool m_maxButton = true;
  FormStartUpPosition m_startUpPosition = FormStartUpPosition::WindowsDefault;
  std::string m_iconKey;
  std::vector<Control*> m_controls;
  bool m_loaded = false;
  bool m_shown = false;
  MousePointer m_pointer = MousePointer::Default;
  std::function<void(Form&)> m_observer;
};

}  // namespace ostrel::platform
