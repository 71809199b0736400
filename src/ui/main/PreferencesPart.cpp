/*
 * Opens the one preferences window from the main window's buttons and menu items and passes
 * changes on to it. Every way in goes through prefs(), which builds the window on the first call
 * and returns the same one afterwards.
 */
#include "ui/main/PreferencesPart.h"

#include <QPushButton>

#include "settings/PreferencesSession.h"
#include "ui/app/ElidedLabel.h"
#include "ui/main/MainWindow.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

PreferencesPart::PreferencesPart(MainWindow& w) : MainWindowPart(w) {
  const MainWindowControls& c = w.controls();
  QObject::connect(c.PrefButton, &QPushButton::clicked, &w, [this] { prefs().showPrefs(); });
  QObject::connect(c.SinceButton, &QPushButton::clicked, &w, [this] {
    window.controls().CurrentProcessString->setText(QString());
    prefs().showPrefs(SmartHandlingTab);
  });
  // Options (hidden in the menu) is the same command.
  for (const char* item : {"EditPreferences", "ExtraOptions"})
    w.services().actions.setHandler(item, [this] { prefs().showPrefs(); }, &w);
}

// Defined here, where PrefsWindow is a complete type, because the unique_ptr cannot delete the
// type the header only declares.
PreferencesPart::~PreferencesPart() = default;

PrefsWindow& PreferencesPart::prefs() {
  if (!prefs_) prefs_ = std::make_unique<PrefsWindow>(window.services(), window);
  return *prefs_;
}

void PreferencesPart::opened() { prefs(); }

// Without a window there is nothing to refresh, so this never builds one.
void PreferencesPart::stateChanged() {
  if (prefs_) prefs_->outputFolderChanged();
}

void PreferencesPart::webFolderChanged() {
  // A web folder just added takes its defaults now, window or not.
  if (prefs_ || window.services().state.newWF) prefs().webFolderChanged();
}

}  // namespace trimora::ui
