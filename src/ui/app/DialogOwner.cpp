/*
 * Chooses the window a dialog opens over, passing each candidate through one test, and brings a
 * given window to the front.
 */
#include "ui/app/DialogOwner.h"

#include <QApplication>
#include <QWidget>

namespace trimora::ui {

namespace {
bool ownsDialogs(const QWidget* w) {
  return w && w->isVisible() && !w->isMinimized() &&
         (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}
}  // namespace

QWidget* dialogOwner(QWidget* preferred) {
  // The modal window comes first because it blocks input to the windows beneath it.
  if (QWidget* modal = QApplication::activeModalWidget(); ownsDialogs(modal)) return modal;
  if (QWidget* front = QApplication::activeWindow(); ownsDialogs(front)) return front;
  // A caller may pass an inner widget, so its top-level window is tested.
  if (preferred && ownsDialogs(preferred->window())) return preferred->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (ownsDialogs(w)) return w;
  return nullptr;
}

void bringToFront(QWidget* window) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace trimora::ui
