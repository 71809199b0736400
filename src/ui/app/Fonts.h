#pragma once
// Texts a little smaller or larger than the window's own font, as the
// design sizes its small labels and titles against the system font, and
// the colours the design gives some texts and fields. A named colour holds
// on a light palette only: on a dark one (a dark desktop theme) the same
// hue is made light enough to read, and a grey field turns the matching
// dark grey, so that no text is lost against its background.

class QColor;
class QWidget;

namespace trimora::ui {

// Changes w's font by `points` (negative: smaller; never below 6 points).
// A font sized in pixels is left as it is.
void changeFontSize(QWidget* w, double points);

// True when the palette's background is dark (a dark desktop theme).
bool isDark(const QColor& background);

// The design's text colour as it shows over `background`: itself over a
// light one; over a dark one the same hue, light enough to read (a
// contrast of at least 4.5 to 1).
QColor readableText(const QColor& design, const QColor& background);

// The colour of w's text, over the palette's own, enabled or not: the
// design's colour made readable over w's background.
void setTextColour(QWidget* w, const QColor& colour);

// A read-only field on the design's grey (#E5E5E5) with black text; on a
// dark palette a grey a little off the palette's field colour, with the
// palette's text.
void setReadOnlyLook(QWidget* field);

}  // namespace trimora::ui
