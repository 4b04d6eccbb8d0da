// A control model bound to a real widget. The model is the truth: Mirror()
// copies it into the widget under a QSignalBlocker, so that code changing a
// model never looks like a person's action; a person's clicks and keys become
// the model's User* calls (through FormView::Dispatch), exactly what a script
// does. A binding observes its control for as long as it lives.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/controls.h"

namespace ostrel::gui {

class FormView;

class Binding {
 public:
  Binding(FormView& view, platform::Control& control);
  virtual ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  platform::Control& Model() const { return *m_control; }
  virtual QWidget* Widget() const = 0;
  // The widget that takes the focus in the form's tab order; nullptr for
  // labels and frames.
  virtual QWidget* FocusWidget() const { return nullptr; }
  virtual void Mirror() = 0;
  // True when a change made while the view runs an action waits for the
  // mirror that ends the action (FormView::Dispatch mirrors every control),
  // instead of being mirrored at once. For a binding whose mirror is costly
  // and whose widget nobody looks at in the middle of an action.
  virtual bool MirrorsAfterActions() const { return false; }

 protected:
  // Place, font, enabled and visible: what every control has.
  void MirrorCommon();
  // Where the widget goes, given the model's place in pixels. A widget that
  // sizes itself to its content keeps its size here and sets it afterwards:
  // placed at the model's size and then resized, it would change size twice
  // on every mirror, and each change repaints it and what lies around it.
  virtual QRect Placed(const QRect& modelPlace) const { return modelPlace; }
  FormView& View() const { return *m_view; }

 private:
  FormView* m_view;
  platform::Control* m_control;
};

// The binding for the control's kind, its widget a child of parent.
std::unique_ptr<Binding> MakeBinding(FormView& view, platform::Control& control, QWidget* parent);

}  // namespace ostrel::gui
