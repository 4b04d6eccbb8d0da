#include "gui/window_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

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

constexpr int kSizes[] = {16, 24, 32, 48, 64};

// Draws a size when a window system asks for it: most never ask at once, and
// offscreen none does, so the dialog does not wait for five drawings.
class CalendarEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    int side = kSizes[0];
    for (int candidate : kSizes) {
      if (candidate <= std::min(size.width(), size.height())) side = candidate;
    }
    for (const QPixmap& drawn : m_drawn) {
      if (drawn.width() == side) return drawn;
    }
    m_drawn.push_back(CalendarPage(side));
    return m_drawn.back();
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int side : kSizes) sizes.append(QSize(side, side));
    return sizes;
  }
  QIconEngine* clone() const override { return new CalendarEngine(*this); }
  QString key() const override { return QStringLiteral("ostrel.calendar"); }

 private:
  QList<QPixmap> m_drawn;
};

}  // namespace

QIcon WindowIcon(const std::string& key) {
  if (key != "frmFiscal") return {};
  return QIcon(new CalendarEngine);
}

}  // namespace ostrel::gui
