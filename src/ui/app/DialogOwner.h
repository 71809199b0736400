#pragma once
// The window a question or a file chooser opens over: the one the user is
// working in. A dialog attached to a hidden window (the main window while
// the first-run wizard shows) would open at the screen's corner.

class QWidget;

namespace trimora::ui {

// The modal dialog or the window in front, else `preferred` when it is
// shown, else any shown window of the program; none when none is shown
// (the dialog then opens on its own, centred by the desktop).
QWidget* dialogOwner(QWidget* preferred);

// Puts a window of the program in front of the user: no longer minimized
// (a maximized one stays so), shown, raised and given the keyboard.
void bringToFront(QWidget* window);

}  // namespace trimora::ui
