#include "gui/shown_picture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace ostrel::gui {

QPixmap ShownPicture(QWidget& window) {
  if (QGuiApplication::platformName() == "offscreen") {
    QApplication::processEvents();  // the window's pending updates reach its buffer first
    if (QScreen* screen = window.screen(); screen != nullptr) {
      QPixmap shown = screen->grabWindow(window.winId());
      if (!shown.isNull()) return shown;
    }
  }
  return window.grab();
}

}  // namespace ostrel::gui
