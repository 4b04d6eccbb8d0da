#include "message_box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace ostrel::gui::testing {

MessageBoxAnswerer::MessageBoxAnswerer() {
  // The timer fires inside the box's own exec() loop.
  m_timer.setInterval(5);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
  m_timer.start();
}

std::vector<std::string> MessageBoxAnswerer::Unanswered() const {
  std::vector<std::string> texts;
  for (const SeenBox& box : m_seen) {
    if (box.pressed.empty()) texts.push_back(box.text);
  }
  return texts;
}

void MessageBoxAnswerer::Look() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    SeenBox seen{box->windowTitle().toStdString(), box->text().toStdString(), {}, {}};
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons.push_back(button->text().toStdString());
      if (!m_answers.empty() && button->text().toStdString() == m_answers.front()) target = button;
    }
    if (target != nullptr) {
      seen.pressed = m_answers.front();
      m_answers.pop_front();
      m_seen.push_back(seen);
      target->click();
    } else {
      m_seen.push_back(seen);
      box->reject();
    }
    return;  // one box a tick; a box shown by the answer's handler comes next
  }
}

}  // namespace ostrel::gui::testing
