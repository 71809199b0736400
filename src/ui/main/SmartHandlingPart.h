#pragma once
// The main window's smart-handling controls: the "Smart Handling" box
// switches it on and off, the mode text below it names the mode (blue while
// smart handling is on, grey and disabled while it is off) and moves to the
// next mode when clicked, and "Select Date..." is shown in the since mode.
// The mode itself is the preferences window's: a click turns the next
// mode's radio button on there, exactly as the user would.

#include <QObject>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class SmartHandlingPart : public QObject, public MainWindowPart {
 public:
  explicit SmartHandlingPart(MainWindow& window);

  // The box's value changed (by the user or by the program).
  void SmartHandlingOn_Action();
  // A click on the mode text: the next of "Date + Time", "Today",
  // "Since <date>", "File Size".
  void SmartModeDisplay_MouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool pressed_ = false;  // a press on the mode text was accepted
};

}  // namespace trimora::ui
