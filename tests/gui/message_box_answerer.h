// Answers the Qt backend's real message boxes as a person would: it watches
// for a QMessageBox while a modal loop runs and presses the button whose text
// is next in its queue. A box that finds no answer is recorded and closed with
// its escape button, so that a test fails instead of waiting for ever. An
// answer may instead be an access key, pressed with Alt as a person does.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

namespace ostrel::gui::testing {

struct SeenBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // their texts, in the box's order
  std::string pressed;               // "" when the box found no answer
  bool busyPointer = false;          // the busy pointer showed over the box
  std::string description;           // what a screen reader reads as it opens
};

class MessageBoxAnswerer : public QObject {
 public:
  MessageBoxAnswerer();
  void Press(std::string buttonText) { m_answers.push_back({std::move(buttonText), 0}); }
  // Alt+key on the box; the button the key reaches is recorded as pressed.
  void PressAccessKey(int key) { m_answers.push_back({{}, key}); }
  std::size_t PendingAnswers() const { return m_answers.size(); }
  const std::vector<SeenBox>& Seen() const { return m_seen; }
  std::vector<std::string> Unanswered() const;

 private:
  struct Answer {
    std::string buttonText;
    int key;
  };
  void Look();
  QTimer m_timer;
  std::deque<Answer> m_answers;
  struct Keyed {
    QPointer<QMessageBox> box;
    int ticks;
  };
  std::vector<Keyed> m_keyed;  // answered by a key, closing
  std::vector<SeenBox> m_seen;
};

}  // namespace ostrel::gui::testing
