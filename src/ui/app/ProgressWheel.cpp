/*
 * Draws a ring of spokes fading from strong to faint and moves the fade on by one spoke per timer
 * tick, with the timer running only between show and hide.
 */
#include "ui/app/ProgressWheel.h"

#include <QPainter>

namespace trimora::ui {

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
  setFixedSize(16, 16);
  turn_.setInterval(80);
  connect(&turn_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  const qreal r = qMin(width(), height()) / 2.0;
  QColor c = palette().color(QPalette::WindowText);
  for (int i = 0; i < kSpokes; ++i) {
    // Adding kSpokes keeps the remainder from going negative. With step_ = 3, spoke 3 gives 0
    // (alpha 0.15) and spoke 2 gives 11 (alpha 1.0).
    c.setAlphaF(0.15 + 0.85 * ((i + kSpokes - step_) % kSpokes) / (kSpokes - 1.0));
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
    p.rotate(360.0 / kSpokes);
  }
}

void ProgressWheel::showEvent(QShowEvent*) { turn_.start(); }
void ProgressWheel::hideEvent(QHideEvent*) { turn_.stop(); }

}  // namespace trimora::ui
