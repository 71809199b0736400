/*
 * Keeps the smart-handling controls in step with the settings and turns clicks on the mode text
 * into a change of mode. Toggling the box runs SmartHandlingOn_Action, which rewrites the mode
 * text, the hint and the date button. Enabling or disabling the text there comes back through
 * eventFilter, which sets the cursor. Presses and key strokes reach the same filter, which calls
 * SmartModeDisplay_MouseUp to choose the next mode.
 */
#include "ui/main/SmartHandlingPart.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "settings/SmartHandling.h"
#include "ui/app/FocusLabel.h"
#include "ui/app/Fonts.h"
#include "ui/app/QtText.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

// The text the mode text shows for a mode.
std::string displayText(SmartMode mode, const Settings& s) {
  switch (mode) {
    case SmartMode::DateTime: return "Date + Time";
    case SmartMode::Today: return "Today";
    // With RealDateField holding "1 May", for example, the text reads "Since 1 May".
    case SmartMode::Since: return "Since " + s.getText("RealDateField");
    case SmartMode::FileSize: return "File Size";
  }
  return "Date + Time";
}

// The four modes form a ring, so four steps from Today lead back to Today.
SmartMode nextMode(SmartMode mode) {
  switch (mode) {
    case SmartMode::DateTime: return SmartMode::Today;
    case SmartMode::Today: return SmartMode::Since;
    case SmartMode::Since: return SmartMode::FileSize;
    case SmartMode::FileSize: return SmartMode::DateTime;
  }
  return SmartMode::DateTime;
}

}  // namespace

SmartHandlingPart::SmartHandlingPart(MainWindow& w) : QObject(&w), MainWindowPart(w) {
  const MainWindowControls& c = w.controls();
  connect(c.SmartHandlingOn, &QCheckBox::toggled, this, [this] { SmartHandlingOn_Action(); });
  c.SmartModeDisplay->installEventFilter(this);
  c.cursorMac->installEventFilter(this);
}

void SmartHandlingPart::SmartHandlingOn_Action() {
  const MainWindowControls& c = window.controls();
  UiServices& s = window.services();
  const std::string display = displayText(SmartHandling::currentMode(s.settings), s.settings);
  c.SmartModeDisplay->setText(qs(display));

  // A ticked box that is disabled counts as off here; StartProcess disables it for a run on a
  // single file.
  if (c.SmartHandlingOn->isChecked() && c.SmartHandlingOn->isEnabled()) {
    c.Hints->setText(qs("You have chosen to only handle modified files. To change the mode '" +
                        display + "' you may go to the Smart Handling tab in Preferences or click "
                        "on '" + display + "' at left."));
    c.SmartModeDisplay->setEnabled(true);
    setTextColour(c.SmartModeDisplay, QColor(0, 0, 255));
    if (s.settings.getBool("DateDefined")) {
      c.SinceButton->setVisible(true);
      c.SinceButton->setEnabled(true);
    }
  } else {
    const std::string& saved = window.state().tempHints;
    // A hint containing "log" in any case, such as "Logs", stays, and an empty saved hint never
    // blanks the label.
    if (!c.Hints->text().contains(QLatin1String("log"), Qt::CaseInsensitive) && !saved.empty())
      c.Hints->setText(qs(saved));
    c.SmartModeDisplay->setEnabled(false);
    setTextColour(c.SmartModeDisplay, QColor(120, 120, 120));
    c.SinceButton->hide();
  }
  window.stateChanged();
}

void SmartHandlingPart::SmartModeDisplay_MouseUp() {
  UiServices& s = window.services();
  const SmartMode next = nextMode(SmartHandling::currentMode(s.settings));
  // The preferences window's radio button does the rest, as a user's choice there.
  PrefsWindow& prefs = window.part<PreferencesPart>()->prefs();
  // setChecked signals only when the button was not yet on, and that signal carries the change. If
  // no button has that name, the mode stays as it is.
  if (auto* radio = prefs.findChild<QRadioButton*>(qs(SmartHandling::radioOf(next))))
    radio->setChecked(true);
  // In the since mode the button to pick the date is there to be pushed.
  if (next == SmartMode::Since) window.controls().SinceButton->setEnabled(true);
  window.stateChanged();
}

bool SmartHandlingPart::eventFilter(QObject* watched, QEvent* event) {
  const MainWindowControls& c = window.controls();
  if (event->type() == QEvent::EnabledChange && watched == c.SmartModeDisplay) {
    // The pointing hand only while the mode text takes clicks.
    c.cursorMac->setCursor(c.SmartModeDisplay->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The event goes on to the label, which still has to react to its own change of state.
    return false;
  }
  // The answer is kept in pressed_ so that the release follows what held at the press. A refused
  // press goes on to the widget.
  if (event->type() == QEvent::MouseButtonPress) {
    // Only while smart handling is on does the text take clicks.
    pressed_ = c.SmartHandlingOn->isChecked() && c.SmartModeDisplay->isEnabled();
    return pressed_;
  }
  if (event->type() == QEvent::MouseButtonRelease && pressed_) {
    // Cleared before the action, so one press gives one step. In a double click the second press
    // arrives as a different event type, so its release changes nothing.
    pressed_ = false;
    SmartModeDisplay_MouseUp();
    return true;
  }
  // From the keyboard, as a click.
  if (watched == c.SmartModeDisplay && isPressKey(event) && c.SmartHandlingOn->isChecked() &&
      c.SmartModeDisplay->isEnabled()) {
    SmartModeDisplay_MouseUp();
    return true;
  }
  return false;
}

}  // namespace trimora::ui
