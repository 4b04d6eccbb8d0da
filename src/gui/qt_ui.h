// The Qt UI backend: a Form runs as a FormView under exec() until it unloads;
// message boxes are QMessageBox with the design's icons and buttons, their
// button texts in the host language; the notation is a dialog of its own; twips
// per pixel follow the screen's logical DPI; the hourglass is Qt's override
// cursor. A QApplication must exist while the backend is used.
#pragma once

#include <optional>
#include <string>

#include "platform/ui_backend.h"

namespace ostrel::gui {

class FormView;

class QtUi : public platform::UiBackend {
 public:
  // languageId "chs", "en" or "cht": the language of the button texts.
  explicit QtUi(std::string languageId = "chs");
  ~QtUi() override;
  QtUi(const QtUi&) = delete;
  QtUi& operator=(const QtUi&) = delete;

  // When set, RunModal shows the form, saves a picture of the window to the
  // file, and presses the close box instead of waiting for a person. An empty
  // result means the picture was saved.
  void SetScreenshot(std::string pngPath) { m_screenshotPath = std::move(pngPath); }
  const std::optional<std::string>& ScreenshotError() const { return m_screenshotError; }

  platform::MsgAnswer MessageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                 platform::MsgIcon icon) override;
  void ShowNotation(const std::string& title, const std::string& text) override;
  void RunModal(platform::Form& form) override;
  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  void PointerChanged(platform::Form& form, platform::MousePointer pointer) override;

 private:
  std::string m_languageId;
  std::string m_screenshotPath;
  std::optional<std::string> m_screenshotError;
  bool m_hourglass = false;
  FormView* m_view = nullptr;  // the form RunModal runs, while it runs
  void MirrorBehindBox();
};

// The button texts of a message box in a language: OK, Yes, No.
struct ButtonTexts {
  const char* ok;
  const char* yes;
  const char* no;
};
ButtonTexts ButtonTextsFor(const std::string& languageId);

}  // namespace ostrel::gui
