#include "gui/node_pictures.h"

#include <QPainter>

namespace ostrel::gui {

namespace {

constexpr int kSize = 16;

void DrawCabinet(QPainter& p) {
  p.setPen(QColor(90, 60, 20));
  p.setBrush(QColor(196, 150, 80));
  p.drawRect(2, 3, 11, 11);
}

void DrawClosed(QPainter& p) {
  DrawCabinet(p);
  p.setBrush(QColor(222, 184, 120));
  p.drawRect(4, 6, 7, 5);
  p.setPen(QColor(60, 40, 10));
  p.drawLine(6, 8, 9, 8);
}

void DrawOpen(QPainter& p) {
  DrawCabinet(p);
  // The drawer pulled out towards the viewer, papers showing.
  p.setBrush(QColor(232, 196, 136));
  p.drawRect(3, 8, 11, 6);
  p.setPen(QColor(120, 120, 120));
  p.setBrush(Qt::white);
  p.drawRect(5, 5, 7, 4);
  p.setPen(QColor(60, 40, 10));
  p.drawLine(7, 11, 10, 11);
}

void DrawAll(QPainter& p) {
  // Three cards, each offset, the front one with figures on it.
  for (int i = 2; i >= 0; --i) {
    p.setPen(QColor(40, 70, 140));
    p.setBrush(i == 0 ? QColor(255, 255, 240) : QColor(200, 215, 245));
    p.drawRect(1 + 2 * i, 5 - 2 * i, 11, 9);
  }
  p.setPen(QColor(170, 20, 20));
  p.drawLine(3, 8, 9, 8);
  p.drawLine(3, 10, 7, 10);
  p.drawLine(3, 12, 9, 12);
}

}  // namespace

QPixmap NodePicture(const std::string& key) {
  void (*draw)(QPainter&) = nullptr;
  if (key == "Closed") draw = DrawClosed;
  if (key == "Open") draw = DrawOpen;
  if (key == "All") draw = DrawAll;
  if (draw == nullptr) return {};
  // Magenta is the image list's transparent colour; a pixmap with an alpha
  // channel gives the same result without a mask.
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  draw(painter);
  return pixmap;
}

}  // namespace ostrel::gui
