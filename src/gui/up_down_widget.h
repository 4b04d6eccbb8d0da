// The up-down control: two arrow buttons stacked, and the Up and Down keys
// while it has the focus. It reports a person's clicks; the model steps. A
// screen reader finds a spin button whose value is the number in the box the
// up-down steps (gui/up_down_accessible.cpp).
#pragma once

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace ostrel::gui {

class UpDownWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UpDownWidget(QWidget* parent);
  std::function<void(int direction)> Clicked;  // +1 up, -1 down

  // The number the up-down's box holds and the range it steps in; absent
  // while the box holds no number.
  struct Reading {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
  };
  std::function<std::optional<Reading>()> Read;

  // What a screen reader calls the two arrows.
  void NameArrows(const QString& up, const QString& down);
  // Tells a screen reader the value when it differs from the one told last.
  void TellValue();
  // A screen reader's request for a value: one click after another toward
  // it, each from the event loop (a click may ask a question, which the
  // screen reader's request must not wait for), until the value is reached
  // or a click moves it no nearer.
  void StepToward(double target);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QToolButton* m_up;
  QToolButton* m_down;
  std::optional<double> m_toldValue;
};

}  // namespace ostrel::gui
