// The picture of a shown window, for --screenshot.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace ostrel::gui {

// What `window` shows now, changes made since its last paint included.
// Offscreen, the window's buffer is what is shown, and copying it costs far
// less than painting every widget again; a real screen's pixels may hold
// another window over ours, so there the window is painted again into the
// picture. A null picture when the window cannot be pictured.
QPixmap ShownPicture(QWidget& window);

}  // namespace ostrel::gui
