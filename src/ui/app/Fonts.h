#pragma once
// Texts a little smaller or larger than the window's own font, as the
// design sizes its small labels and titles against the system font, and
// the colours the design gives some texts.

class QColor;
class QWidget;

namespace trimora::ui {

// Changes w's font by `points` (negative: smaller; never below 6 points).
// A font sized in pixels is left as it is.
void changeFontSize(QWidget* w, double points);

// The colour of w's text, over the palette's own, enabled or not.
void setTextColour(QWidget* w, const QColor& colour);

}  // namespace trimora::ui
