/*
 * Draws a frame over a widget while it has the focus. An event filter owned by the widget follows
 * its focus, size and show events, and each of them leads to the same update of a child overlay.
 */
#include "gui/focus_cue.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ostrel::gui {

namespace {

constexpr int kCueWidth = 2;

class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget& target) : QWidget(&target) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kCueWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half its width is taken off each side: a 100 by 20 widget
    // gets a rectangle from (1, 1) to (99, 19), with the whole stroke inside.
    const qreal inset = kCueWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
  }
};

class FocusWatcher : public QObject {
 public:
  explicit FocusWatcher(QWidget& target) : QObject(&target), m_target(&target) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_target) return false;
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::Resize:
      case QEvent::Show:
        Update();
        break;
      default:
        break;
    }
    // The event is only observed; returning true would keep it from the widget.
    return false;
  }

 private:
  void Update() {
    const bool focused = m_target->hasFocus();
    if (m_frame == nullptr) {
      if (!focused) return;
      m_frame = new FocusFrame(*m_target);
    }
    m_frame->setGeometry(m_target->rect());
    m_frame->setVisible(focused);
    // Raised on each update, so children added to the widget since then do not cover it.
    if (focused) m_frame->raise();
  }

  QWidget* m_target;
  QPointer<FocusFrame> m_frame;
};

}  // namespace

// Call once per widget: a second call would add another watcher with its own frame.
void AddFocusCue(QWidget& widget) {
  widget.installEventFilter(new FocusWatcher(widget));
}

}  // namespace ostrel::gui
