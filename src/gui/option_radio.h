// The option button's widget: a radio button that is not auto-exclusive (the
// model's group excludes and may refuse a selection). Qt tells a screen
// reader that such a button is a check box; this one is read as the radio
// button it is, checked or not, and its toggle action is a person's click.
#pragma once

#include <QRadioButton>

namespace ostrel::gui {

class OptionRadio : public QRadioButton {
  Q_OBJECT

 public:
  explicit OptionRadio(QWidget* parent);
};

}  // namespace ostrel::gui
