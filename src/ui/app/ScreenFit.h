#pragma once
// Every window fits the screen it opens on, title bar included: a window
// larger than the screen's free area shrinks to it (its lists and scroll
// areas give up the room), one placed off the screens (a stored place
// from a larger or a removed monitor) comes back onto the nearest one, and
// a dialog not placed yet is centred over its window with its frame
// counted.
//
//   fitWindowsToScreens(app);   // once, at start: every window from then on

#include <QList>
#include <QMargins>
#include <QRect>

class QApplication;
class QObject;
class QWidget;

namespace trimora::ui {

// A rectangle brought onto the screens: a size larger than the screen it is
// on shrinks to it, and a rectangle lying off every screen (or sticking out
// of one) is moved onto the nearest one.
QRect fitToScreens(const QRect& wanted, const QList<QRect>& available);

// The frame the window manager puts around a window's content (its title
// bar and borders): as measured on a window already shown, else a fair
// allowance for one (none on a platform without window manager).
QMargins frameAround(const QWidget* window);

// The free areas of the screens.
QList<QRect> availableScreens();

// Fits one top-level window, its content and its frame, onto the screens;
// its minimum size gives way where the screen is smaller.
void fitOnScreen(QWidget* window);

// From now on every top-level window is fitted as it is shown, until the
// returned object (the application's) is deleted.
QObject* fitWindowsToScreens(QApplication& app);

}  // namespace trimora::ui
