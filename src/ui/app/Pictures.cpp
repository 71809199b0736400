/*
 * Paints the program's pictures and its menu cursor in code and hands them out as references into
 * one shared store. Whichever accessor is called first makes get() draw all four at once and
 * register release(), which deletes them when the application object goes. A first call therefore
 * needs a running GUI application, and no reference may be used after that application ends.
 */
#include "ui/app/Pictures.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace trimora::ui {

namespace {
struct Store {
  QPixmap resize, icon, header;
  QCursor cursor;
};
Store* store = nullptr;

void release() {
  delete store;
  store = nullptr;
}

QPixmap drawResizeBox() {
  QPixmap p(15, 15);
  // A new pixmap's pixels are undefined, so it is cleared before anything is drawn on it.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QPen(QColor(128, 128, 128), 1));
  // Three parallel diagonals across the lower right corner: i = 4 runs from (14, 10) to (10, 14),
  // i = 12 from (14, 2) to (2, 14).
  for (int i = 4; i <= 12; i += 4) g.drawLine(14, 14 - i, 14 - i, 14);
  return p;
}

QPixmap drawIcon() {
  QPixmap p(64, 64);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(40, 110, 180));
  g.setPen(Qt::NoPen);
  g.drawRoundedRect(4, 4, 56, 56, 12, 12);
  g.setPen(Qt::white);
  QFont f;
  f.setBold(true);
  f.setPixelSize(36);
  g.setFont(f);
  g.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("T"));
  return p;
}

QPixmap drawHeader() {
  QPixmap p(480, 60);
  QPainter g(&p);
  QLinearGradient fill(0, 0, 480, 0);
  fill.setColorAt(0, QColor(40, 110, 180));
  fill.setColorAt(1, QColor(150, 190, 230));
  g.fillRect(p.rect(), fill);
  g.setPen(Qt::white);
  QFont f;
  f.setBold(true);
  f.setPixelSize(28);
  g.setFont(f);
  g.drawText(p.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Trimora"));
  return p;
}

QCursor drawCursor() {
  // An arrow with a small menu beside it.
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter g(&p);
  const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
  g.setBrush(Qt::black);
  g.setPen(Qt::white);
  g.drawPolygon(arrow, 7);
  g.setBrush(Qt::white);
  g.setPen(Qt::black);
  g.drawRect(13, 12, 9, 10);
  for (int y = 15; y <= 19; y += 2) g.drawLine(15, y, 20, y);
  // The hot spot (0, 0) is the arrow's tip, the first point of the polygon.
  return QCursor(p, 0, 0);
}

Store& get() {
  if (!store) {
    store = new Store{drawResizeBox(), drawIcon(), drawHeader(), drawCursor()};
    qAddPostRoutine(release);
  }
  return *store;
}
}  // namespace

const QPixmap& resizebox() { return get().resize; }
const QPixmap& TMRicon() { return get().icon; }
const QPixmap& TmrProHeader() { return get().header; }
const QCursor& CMcursrsc() { return get().cursor; }

}  // namespace trimora::ui
