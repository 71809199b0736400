#include "ui/app/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace trimora::ui {

namespace {

int distance(const QRect& r, const QPoint& p) {
  const int dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
  const int dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  return dx + dy;
}

// The frame around a shown window's content.
QMargins measured(const QWidget* w) {
  const QRect frame = w->frameGeometry(), content = w->geometry();
  return {content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
          frame.bottom() - content.bottom()};
}

// The frame last measured on a shown window of this program.
QMargins& measuredFrame() {
  static QMargins frame;
  return frame;
}
bool& frameMeasured() {
  static bool measured = false;
  return measured;
}

bool isFitted(const QWidget* w) {
  if (!w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
      return true;
    default:
      return false;
  }
}

class Fitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && isFitted(w)) fitOnScreen(w);
    if (event->type() == QEvent::Move && isFitted(w) && w->isVisible() &&
        w->frameGeometry() != w->geometry()) {
      measuredFrame() = measured(w);
      frameMeasured() = true;
    }
    return false;
  }
};

}  // namespace

QRect fitToScreens(const QRect& wanted, const QList<QRect>& available) {
  if (available.isEmpty()) return wanted;
  // The screen that shows most of it, else the one nearest its top left.
  const QRect* screen = nullptr;
  long long best = 0;
  for (const QRect& a : available) {
    const QRect shared = a.intersected(wanted);
    const long long area = shared.isEmpty() ? 0 : 1LL * shared.width() * shared.height();
    if (area > best) {
      best = area;
      screen = &a;
    }
  }
  if (!screen) {
    screen = &available.front();
    for (const QRect& a : available)
      if (distance(a, wanted.topLeft()) < distance(*screen, wanted.topLeft())) screen = &a;
  }
  QRect r = wanted;
  r.setWidth(std::min(r.width(), screen->width()));
  r.setHeight(std::min(r.height(), screen->height()));
  if (r.right() > screen->right()) r.moveRight(screen->right());
  if (r.bottom() > screen->bottom()) r.moveBottom(screen->bottom());
  if (r.left() < screen->left()) r.moveLeft(screen->left());
  if (r.top() < screen->top()) r.moveTop(screen->top());
  return r;
}

QMargins frameAround(const QWidget* window) {
  if (window->isVisible() && window->frameGeometry() != window->geometry()) return measured(window);
  if (frameMeasured()) return measuredFrame();
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return {};
  // Before any window has been shown: a title bar of about two lines of
  // text and thin borders.
  const int title = std::max(24, QFontMetrics(QApplication::font()).height() * 2);
  return {4, title, 4, 4};
}

QList<QRect> availableScreens() {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  return screens;
}

void fitOnScreen(QWidget* window) {
  // A maximized window is the desktop's to place.
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QMargins frame = frameAround(window);
  QRect wanted = window->geometry().marginsAdded(frame);
  QList<QRect> screens;
  // A dialog not placed yet would be centred by Qt over its parent before
  // the desktop has told its frame (X11 tells it only once the window is
  // shown): as tall as the screen, its title bar would sit above the
  // screen. It is centred here, its frame counted.
  // Placed: by the program, or by the desktop once it has shown it (a
  // window that grows later must not grow off the screen's bottom).
  const bool placed = window->testAttribute(Qt::WA_Moved) ||
                      (window->windowHandle() && window->windowHandle()->isVisible());
  const bool centre = !placed && qobject_cast<QDialog*>(window);
  if (placed) {
    screens = availableScreens();
  } else if (const QScreen* screen = window->screen()) {
    // Not placed yet: the desktop places it on this screen.
    screens << screen->availableGeometry();
    if (centre) {
      const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
      wanted.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                                  : screen->availableGeometry().center());
    }
  }
  if (screens.isEmpty()) return;
  QRect fitted = fitToScreens(wanted, screens).marginsRemoved(frame);
  if (!placed && !centre) fitted.moveTopLeft(window->geometry().topLeft());
  if (fitted == window->geometry() && !centre) return;
  const QSize least = window->minimumSize();
  window->setMinimumSize(std::min(least.width(), fitted.width()), std::min(least.height(), fitted.height()));
  if (placed || centre) window->setGeometry(fitted);
  else window->resize(fitted.size());
}

QObject* fitWindowsToScreens(QApplication& app) {
  auto* fitter = new Fitter(&app);
  app.installEventFilter(fitter);
  return fitter;
}

}  // namespace trimora::ui
