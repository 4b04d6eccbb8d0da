#include "message_box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <algorithm>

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
    // A button reached by its key clicks a moment later; the box stays
    // until then.
    // A key that reaches no button leaves the box open: it is closed after a
    // second, unanswered.
    auto keyed = std::find_if(m_keyed.begin(), m_keyed.end(), [box](const Keyed& k) { return k.box == box; });
    if (keyed != m_keyed.end()) {
      if (++keyed->ticks > 200) box->reject();
      continue;
    }
    SeenBox seen{box->windowTitle().toStdString(), box->text().toStdString(), {}, {}, false, {}};
    seen.description = box->accessibleDescription().toStdString();
    const QCursor* pointer = QApplication::overrideCursor();
    seen.busyPointer = pointer != nullptr && pointer->shape() == Qt::WaitCursor;
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons.push_back(button->text().toStdString());
      if (!m_answers.empty() && m_answers.front().key == 0 &&
          button->text().toStdString() == m_answers.front().buttonText) {
        target = button;
      }
    }
    if (!m_answers.empty() && m_answers.front().key != 0) {
      // Access keys act in the active window only, as for a person.
      if (!box->isActiveWindow()) {
        box->activateWindow();
        return;
      }
      const int key = m_answers.front().key;
      m_answers.pop_front();
      QObject::connect(box, &QMessageBox::buttonClicked, this, [this, index = m_seen.size()](QAbstractButton* button) {
        m_seen[index].pressed = button->text().toStdString();
      });
      m_seen.push_back(seen);
      m_keyed.push_back({box, 0});
      QTest::keyClick(box, static_cast<Qt::Key>(key), Qt::AltModifier);
      return;
    }
    if (target != nullptr) {
      seen.pressed = m_answers.front().buttonText;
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
