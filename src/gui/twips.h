// Twips (1/1440 inch) of the design to pixels of the screen in use.
#pragma once

#include <QRect>
#include <cmath>

#include "platform/controls.h"

namespace ostrel::gui {

inline int TwipsToPixels(double twips, double twipsPerPixel) {
  return static_cast<int>(std::lround(twips / (twipsPerPixel > 0.0 ? twipsPerPixel : 15.0)));
}

inline QRect PixelRect(const platform::Geometry& g, double twipsPerPixelX, double twipsPerPixelY) {
  return QRect(TwipsToPixels(g.left, twipsPerPixelX), TwipsToPixels(g.top, twipsPerPixelY),
               TwipsToPixels(g.width, twipsPerPixelX), TwipsToPixels(g.height, twipsPerPixelY));
}

}  // namespace ostrel::gui
