#pragma once
// The main window's own events besides opening and closing:
//  - activated: hidden again while the program quits or after a reset;
//    the Hide/Show button still named so and an image row's View Code
//    button are switched off; an open preferences window stays in front;
//  - moved (after the start-up): "WindowLeft" and "WindowTop" written, the
//    preferences window taken along (23 pixels lower);
//  - the pointer entering it while the code editor is open and
//    "Auto-activate by mouseover" is on: it comes to the front.

#include "ui/main/MainWindowPart.h"

class QEvent;

namespace trimora::ui {

class WindowEventsPart : public MainWindowPart {
 public:
  explicit WindowEventsPart(MainWindow& window);

  void activated();
  void moved();
  void pointerEntered();
};

}  // namespace trimora::ui
