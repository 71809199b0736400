#pragma once
// A part of a window that scrolls where the screen is too small for it (a
// small screen, a large font) rather than push the controls after it off
// the screen: a tab page of the preferences, the main window's controls
// below the log, the main window's whole content. Where there is room it
// shows its whole content; the control that takes the focus comes into
// sight.
//
//   layout->addWidget(scrolled(page));                      // both ways
//   layout->addWidget(scrolled(lowerPart, Scrolls::Down));  // never cut at its side
//   setCentralWidget(scrolled(content, Scrolls::BelowItsMinimum));

class QScrollArea;
class QWidget;

namespace trimora::ui {

enum class Scrolls {
  BothWays,
  // Never narrower than its content needs, with room kept for the scroll
  // bar: it scrolls down only.
  Down,
  // As small as its content allows, as if it were not there; both ways
  // only where the window has been made smaller than that (to fit a
  // screen smaller than the content), rather than squeeze its controls
  // over one another.
  BelowItsMinimum,
};

QScrollArea* scrolled(QWidget* content, Scrolls scrolls = Scrolls::BothWays);

}  // namespace trimora::ui
