// The busy pointer while the dialog works or waits for another user's save,
// and the ordinary arrow over a box the person answers in the middle of such
// work. Both stack on Qt's override cursor, so that they nest with the
// dialog's own hourglass (a year step) and come off in reverse order. The
// window system is told at once: the thread is about to block, and no event
// loop would pass the change on before the work is over.
#pragma once

#include <Qt>

namespace ostrel::gui {

class PointerOverride {
 public:
  explicit PointerOverride(Qt::CursorShape shape);
  ~PointerOverride();
  PointerOverride(const PointerOverride&) = delete;
  PointerOverride& operator=(const PointerOverride&) = delete;
};

class BusyPointer : public PointerOverride {
 public:
  BusyPointer() : PointerOverride(Qt::WaitCursor) {}
};

// The arrow, where something overrides the pointer now; nothing otherwise.
class ArrowOverBusy {
 public:
  ArrowOverBusy();
  ~ArrowOverBusy();
  ArrowOverBusy(const ArrowOverBusy&) = delete;
  ArrowOverBusy& operator=(const ArrowOverBusy&) = delete;

 private:
  bool m_pushed;
};

// Pushes or pops the override cursor and tells the window system at once.
void PushPointer(Qt::CursorShape shape);
void PopPointer();

}  // namespace ostrel::gui
