#include "ui/app/Fonts.h"

#include <QFont>
#include <QWidget>

namespace trimora::ui {

void changeFontSize(QWidget* w, double points) {
  QFont f = w->font();
  if (f.pointSizeF() <= 0) return;
  f.setPointSizeF(qMax<qreal>(6, f.pointSizeF() + points));
  w->setFont(f);
}

}  // namespace trimora::ui
