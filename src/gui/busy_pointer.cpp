/*
 * Pushes and pops Qt's override cursor, by plain calls or for an object's lifetime, with a sync
 * after each change.
 */
#include "gui/busy_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace ostrel::gui {

namespace {

void TellWindowSystem() {
  if (QGuiApplication::platformName() != "offscreen") QGuiApplication::sync();
}

}  // namespace

void PushPointer(Qt::CursorShape shape) {
  QGuiApplication::setOverrideCursor(QCursor(shape));
  TellWindowSystem();
}

void PopPointer() {
  QGuiApplication::restoreOverrideCursor();
  TellWindowSystem();
}

PointerOverride::PointerOverride(Qt::CursorShape shape) {
  PushPointer(shape);
}
PointerOverride::~PointerOverride() {
  PopPointer();
}

// Whether an override exists is read once and kept, so the destructor pops only what this
// constructor pushed.
ArrowOverBusy::ArrowOverBusy() : m_pushed(QGuiApplication::overrideCursor() != nullptr) {
  if (m_pushed) PushPointer(Qt::ArrowCursor);
}

ArrowOverBusy::~ArrowOverBusy() {
  if (m_pushed) PopPointer();
}

}  // namespace ostrel::gui
