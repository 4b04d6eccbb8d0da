// The up-down control: two arrow buttons stacked, and the Up and Down keys
// while it has the focus. It reports a person's clicks; the model steps.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <functional>

namespace ostrel::gui {

class UpDownWidget : public QWidget {
 public:
  explicit UpDownWidget(QWidget* parent);
  std::function<void(int direction)> Clicked;  // +1 up, -1 down
  // What a screen reader calls the two arrows.
  void NameArrows(const QString& up, const QString& down);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QToolButton* m_up;
  QToolButton* m_down;
};

}  // namespace ostrel::gui
