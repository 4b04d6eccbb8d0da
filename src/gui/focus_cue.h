// A visible focus for widgets whose style draws none that can be seen: the
// up-down (two arrow buttons fill it) and the tree (its focus mark is drawn in
// the colour of the selected node it sits on). While the widget has the focus,
// a frame in the highlight colour is drawn over its edge; it takes no mouse
// input. The frame is made on the first focus, never before.
#pragma once

class QWidget;

namespace ostrel::gui {

void AddFocusCue(QWidget& widget);

}  // namespace ostrel::gui
