/*
 * Reacts to three events of the main window, which a hook installed by the constructor hands to
 * one handler each. The handlers keep nothing between events: they read the application state, the
 * settings and the other window parts at that moment, and ask for the preferences and editor parts
 * anew because either may be absent.
 */
#include "ui/main/WindowEventsPart.h"

#include <QEvent>
#include <QPushButton>

#include "app/FileKinds.h"
#include "app/MainPrefs.h"
#include "text/Text.h"
#include "ui/app/EventHook.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {
// The preferences window stands this far below the main window.
constexpr int kPrefsWindowBelow = 23;
}  // namespace

WindowEventsPart::WindowEventsPart(MainWindow& w) : MainWindowPart(w) {
  new EventHook(&w, [this](QEvent* e) {
    switch (e->type()) {
      case QEvent::WindowActivate: activated(); break;
      case QEvent::Move: moved(); break;
      case QEvent::Enter: pointerEntered(); break;
      default: break;
    }
    return false;
  });
}

void WindowEventsPart::activated() {
  const AppState& app = window.services().state;
  const MainWindowControls& c = window.controls();
  if (app.isQuitting || app.ResetPrefs) window.hide();
  // Only the general caption switches the button off; once it reads anything else it stays as it
  // is.
  if (c.HideButton->isEnabled() && text::equalsCI(c.HideButton->text().toStdString(), "Hide/Show"))
    c.HideButton->setEnabled(false);
  if (c.ViewCodeButton->isEnabled() && FileKinds::isImageName(window.state().LogItem))
    c.ViewCodeButton->setEnabled(false);
  if (auto* prefs = window.part<PreferencesPart>(); prefs && prefs->hasPrefs() &&
                                                    prefs->prefs().isVisible())
    prefs->prefs().raise();
}

void WindowEventsPart::moved() {
  // Moves made before the window has opened are dropped, so placing it during start-up does not
  // overwrite the stored position.
  if (!window.state().hasOpened) return;
  // geometry() leaves out the window frame, so this is the corner of the content area. A corner at
  // (100, 80) puts the preferences window at (100, 103).
  const QPoint at = window.geometry().topLeft();
  PrefFileItem& prefs = window.services().state.AppPrefs;
  prefs.writeItemString(MainPrefs::kGeneral, "WindowLeft", std::to_string(at.x()));
  prefs.writeItemString(MainPrefs::kGeneral, "WindowTop", std::to_string(at.y()));
  if (auto* part = window.part<PreferencesPart>(); part && part->hasPrefs())
    part->prefs().move(at.x(), at.y() + kPrefsWindowBelow);
}

void WindowEventsPart::pointerEntered() {
  if (!window.services().settings.getBool("AutoActivateCodeWindow")) return;
  auto* editor = window.part<EditorPart>();
  if (editor && editor->editor() && editor->editor()->isVisible()) {
    window.raise();
    window.activateWindow();
  }
}

}  // namespace trimora::ui
