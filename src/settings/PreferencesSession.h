#pragma once
// A visit to the preferences window, as core logic the window only drives:
// preparing it for the current web folder (snapshot, records, exclusion
// rows, the web folder's label), Save, Cancel (back to the snapshot), and
// Set Defaults of the visible tab.
//
// The snapshot is a Settings copy: every value keyed by its setting's name
// and typed, so no text typed into a field can move another value, and
// Cancel gives back every option as it was when the window was prepared:
// the extension list and the JPEG quality included.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"
#include "settings/SinceDate.h"
#include "settings/SmartHandling.h"
#include "settings/WebFolderRecords.h"

namespace trimora {

class Dialogs;
struct AppState;

// The tabs, as the tab panel numbers them.
enum PrefsTab : int { FiltersTab = 0, RerozovarTab = 1, SmartHandlingTab = 2, MiscellaneousTab = 3,
                      ExtraTab = 4 };

// The window's own state beside the settings, which the window binds to.
struct PrefsWindowState {
  Settings snapshot;                 // the values when the window was last prepared
  bool CancelButtonPressed = false;  // from Cancel to the next preparation
  bool extensionWarning = false;     // the extension-list question was asked
  int PrefsTabValue = 0;             // the tab shown at the next preparation
  int visibleTab = 0;                // the tab shown now
  int left = 0;                      // window position
  int top = 0;
  std::string currentSite;           // CurrentSite to CurrentSite4: the web folder's label
  std::vector<ExcludedItem> excludedRows;  // the list box ExcludedItems
  SinceDateState since;
  bool visible = false;
};

// Everything one operation reads or changes. today and dateOrder are taken
// when the context is made.
struct PrefsContext {
  Settings& live;  // the settings in force
  PrefsWindowState& window;
  AppState& app;
  SmartModeView& mainView;  // the main window's smart-handling display
  Dialogs& dialogs;
  std::optional<CivilDate> today = CivilDate::today();
  DateOrder dateOrder = DateOrder::fromLocale();

  SinceDateContext sinceDate();
};

namespace PreferencesSession {

// A WebFolderMenuRow's label: its text before "   |   " (all of it when it
// holds none).
std::string currentSiteLabel(std::string_view menuText);

// The caption of the Set Defaults button for a tab.
std::string_view defaultButtonCaption(int tab);
inline constexpr std::string_view kFirstDefaultButtonCaption = "Set &Defaults for This Tab Panel";

// The preparation before the window is shown, when the current web folder
// changes, and when the window is made. menuText is the selected row of
// the main window's web-folder menu ("" for none). What a value the
// record changed brings follows (PrefsInterlocks::followChanges).
void ActivatePrefs(PrefsContext& ctx, std::string_view menuText);

// The window is made (hidden), after the settings were loaded: the copies
// in AppState set, the window prepared, the first tab, the since date
// yesterday.
void Open(PrefsContext& ctx, std::string_view menuText);

// Save: every option into the preferences text in memory, the web folder's
// records replaced; the window hidden.
void Save(PrefsContext& ctx);

// Cancel: every option back to the snapshot, the web folder's options
// record applied again (with what a value it changes brings,
// PrefsInterlocks::followChanges), the since date and the copies in
// AppState in line; nothing written; the window hidden.
void Cancel(PrefsContext& ctx);

// True when the settings differ from the snapshot (the question at Quit).
bool hasUnsavedChanges(const Settings& live, const PrefsWindowState& window);

// ---- Set Defaults of the visible tab

enum class DefaultAction {
  Check,           // check box to value
  Radio,           // radio button on (value 1) or off (0)
  Choice,          // pop-up menu to row value
  Slider,          // slider to value
  ExtensionList,   // the once-a-session check of the extension list
  Yesterday,       // year, month, day of yesterday, then the date recomputed
  CheckUpdateIfConnected,  // CheckUpdate on only while DirectConnect is on
};

struct DefaultStep {
  std::string_view control;
  DefaultAction action = DefaultAction::Check;
  long long value = 0;
};

// The steps of a tab in the order they are carried out; empty for a value
// outside 0 to 4.
std::span<const DefaultStep> defaultsOfTab(int tab);

// The Set Defaults button: the steps of the visible tab.
void SetDefaultsOfVisibleTab(PrefsContext& ctx);

}  // namespace PreferencesSession
}  // namespace trimora
