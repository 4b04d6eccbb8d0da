// The QDialog that shows a Form: one widget per control in the form's focus
// order, geometry from twips, fonts from the form resources. The form's window
// properties decide the frame (a fixed border keeps the client size, the
// minimize and maximize buttons come and go, the close box stays), the place
// when shown (centred on the owner, the parent widget, or on the screen) and
// the window icon (gui/window_icons.h). Enter presses the
// default button and Esc the cancel button wherever the focus is, unless the
// focused widget uses the key itself (a command button takes Enter, an open
// cell editor both keys). The close box is Form::PressCloseBox. The dialog
// ends when the form unloads.
#pragma once

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"

namespace ostrel::gui {

class Binding;

class FormView : public QDialog {
  Q_OBJECT

 public:
  FormView(platform::Form& form, double twipsPerPixelX, double twipsPerPixelY, std::string languageId,
           QWidget* parent = nullptr);
  ~FormView() override;

  platform::Form& Model() const { return *m_form; }
  double TwipsPerPixelX() const { return m_tppX; }
  double TwipsPerPixelY() const { return m_tppY; }
  const std::string& LanguageId() const { return m_languageId; }

  // Whether a person's action may save (and so wait for another user's save
  // of the account set): such an action shows the busy pointer until it ends.
  enum class Work { Quick, MaySave };

  // Runs a person's action on the models, then mirrors every control. An
  // error the dialog's handlers let out is shown in a warning box instead of
  // unwinding through Qt; nested calls run inside the outer one.
  void Dispatch(const std::function<void()>& action, Work work = Work::Quick);
  bool Dispatching() const { return m_dispatchDepth > 0; }
  // Ends every open cell editor as Enter does, before a person's action on
  // another control: the model's edit then holds what the person typed, for
  // the year and cell it was typed into. Focus changes do this on their own;
  // controls that take no focus call it.
  void FinishCellEdits();
  void MirrorAll();

  // The first activation is the one RunModal performs; later ones come from
  // the window system after the dialog lost and regained the focus.
  void MarkActivated() { m_activated = true; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override;

 private:
  // A failure that left a handler, in a warning box.
  void ShowFailure(const QString& text);
  void MirrorForm();
  void MirrorWindowKind();
  void MirrorClientSize();
  void PressButton(platform::CommandButton* button);

  platform::Form* m_form;
  double m_tppX;
  double m_tppY;
  std::string m_languageId;
  std::string m_iconKey;
  QSize m_clientSize;
  std::vector<std::unique_ptr<Binding>> m_bindings;
  int m_dispatchDepth = 0;
  bool m_activated = false;
  bool m_deactivated = false;
};

}  // namespace ostrel::gui
