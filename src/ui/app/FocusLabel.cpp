/*
 * Lets a label take the keyboard focus and show it, and tells which key presses count as a click.
 */
#include "ui/app/FocusLabel.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace trimora::ui {

FocusLabel::FocusLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // A plain QLabel takes no focus; this policy accepts it by Tab and by click.
  setFocusPolicy(Qt::StrongFocus);
}

void FocusLabel::paintEvent(QPaintEvent* event) {
  // The text is painted first, so the frame lies on top.
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.backgroundColor = palette().color(backgroundRole());
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

bool isPressKey(const QEvent* event) {
  // The type has to be checked before the cast to QKeyEvent.
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

}  // namespace trimora::ui
