#pragma once
// What every window does for the keyboard: Tab and Shift+Tab walk the
// controls and go on past a list (they never stop inside one), and Tab into
// a group of radio buttons lands on the one that is on, whichever the
// program or the user turned on last; the arrow keys then move within the
// group. Return on a focused push button presses that button, under every
// platform theme (not the default button, and not twice); on a check box or
// a radio button it never ticks it but goes on to the default button (Space
// ticks). A window other
// than a main window starts, each time it shows, with the keyboard on its
// default button, never on a check box, unless it has put the focus into a
// field to type in. A list or a text area shows a ring in the highlight
// colour while it has the focus, as the styles show a focused button or
// field (they mark nothing on a list whose current row is none or scrolled
// away, nor on a text that takes no typing). Windows call
// keyboardWalk(this) once their controls are made.
//
// A window that is not a dialog has no default button of Qt's own:
// returnPresses(window, button) makes `button` the one that Return and
// Enter press wherever no control takes them, once per key press.

class QPushButton;
class QWidget;

namespace trimora::ui {

void keyboardWalk(QWidget* window);

void returnPresses(QWidget* window, QPushButton* button);

}  // namespace trimora::ui
