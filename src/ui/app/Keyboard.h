#pragma once
// What every window does for the keyboard: Tab and Shift+Tab walk the
// controls and go on past a list (they never stop inside one), and Tab into
// a group of radio buttons lands on the one that is on, whichever the
// program or the user turned on last; the arrow keys then move within the
// group. Windows call keyboardWalk(this) once their controls are made.

class QWidget;

namespace trimora::ui {

void keyboardWalk(QWidget* window);

}  // namespace trimora::ui
