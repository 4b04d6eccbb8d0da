#include "gui/window_icons.h"

#include <QPainter>
#include <QPixmap>

namespace ostrel::gui {

namespace {

// Drawn on a 16-unit grid and scaled, so that every size shows the same page.
QPixmap CalendarPage(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, size > 16);
  p.scale(size / 16.0, size / 16.0);
  const QPen outline(QColor(70, 70, 80), 0.6);

  p.setPen(outline);
  p.setBrush(QColor(250, 250, 246));
  p.drawRect(QRectF(1.5, 2.5, 13, 12));
  p.setBrush(QColor(200, 40, 40));
  p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
  // The two binding rings over the header.
  p.setBrush(QColor(220, 220, 225));
  p.drawRect(QRectF(4.2, 1.0, 1.6, 3));
  p.drawRect(QRectF(10.2, 1.0, 1.6, 3));

  // Three rows of days; the first period's start marked.
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      p.setBrush(row == 0 && col == 0 ? QColor(40, 90, 170) : QColor(150, 150, 160));
      p.drawRect(QRectF(3.0 + 2.6 * col, 7.3 + 2.3 * row, 1.7, 1.5));
    }
  }
  return pixmap;
}

}  // namespace

QIcon WindowIcon(const std::string& key) {
  if (key != "frmFiscal") return {};
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(CalendarPage(size));
  return icon;
}

}  // namespace ostrel::gui
