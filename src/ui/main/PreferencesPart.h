#pragma once
// The main window's way to the preferences window: its Preferences button
// and menu item open it, its "Select Date..." button opens it on the Smart
// Handling tab. The window is built hidden when the main window opens (its
// log takes the font size chosen there) and kept until the program ends.

#include <memory>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class PrefsWindow;

class PreferencesPart : public MainWindowPart {
 public:
  explicit PreferencesPart(MainWindow& window);
  ~PreferencesPart() override;

  // The one preferences window, built on first use.
  PrefsWindow& prefs();
  bool hasPrefs() const { return prefs_ != nullptr; }

  void opened() override;
  void stateChanged() override;
  void webFolderChanged() override;

 private:
  std::unique_ptr<PrefsWindow> prefs_;
};

}  // namespace trimora::ui
