#include "ui/app/Fonts.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace trimora::ui {

void changeFontSize(QWidget* w, double points) {
  QFont f = w->font();
  if (f.pointSizeF() <= 0) return;
  f.setPointSizeF(qMax<qreal>(6, f.pointSizeF() + points));
  w->setFont(f);
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::Disabled, QPalette::WindowText, colour);
  w->setPalette(p);
}

}  // namespace trimora::ui
