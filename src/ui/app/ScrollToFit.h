#pragma once
// A part of a window that scrolls where the screen is too small for it (a
// small screen, a large font) rather than push the controls after it off
// the screen: a tab page of the preferences, the main window's controls
// below the log. Where there is room it shows its whole content; the
// control that takes the focus comes into sight.
//
//   layout->addWidget(scrolled(page));                      // both ways
//   layout->addWidget(scrolled(lowerPart, Scrolls::Down));  // never cut at its side

class QScrollArea;
class QWidget;

namespace trimora::ui {

enum class Scrolls {
  BothWays,
  // Never narrower than its content needs, with room kept for the scroll
  // bar: it scrolls down only.
  Down,
};

QScrollArea* scrolled(QWidget* content, Scrolls scrolls = Scrolls::BothWays);

}  // namespace trimora::ui
