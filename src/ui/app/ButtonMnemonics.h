#pragma once
// Every answer of a question can be given from the keyboard: each button
// (and check box) of a question gets a mnemonic of its own, Alt and the
// underlined letter, the caption's text as written with an "&" added. A
// caption that has one keeps it; the others take the first letter of one
// of their words that no other caption of the window takes, else any
// other of their letters (none when every letter is taken).

class QWidget;

namespace trimora::ui {

// The buttons and check boxes of a question's window (its own, not those
// of the windows it owns), in the order they were made, around the
// letters its labels and other buttons use already.
void giveButtonsMnemonics(QWidget* window);

}  // namespace trimora::ui
