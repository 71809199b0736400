/*
 * Carries out the preferences window's operations on one PrefsContext: prepare, save, cancel and
 * set a tab's defaults. ActivatePrefs copies the live settings into window.snapshot before it
 * prepares the web folder's options; Cancel copies them back and applies the folder's record
 * again, so a preparation has to come before a Cancel. Set Defaults is driven by tables:
 * defaultsOfTab picks the steps of the visible tab, SetDefaultsOfVisibleTab carries them out in
 * order, and some tabs then need a closing call that brings dependent values in line.
 */
#include "settings/PreferencesSession.h"

#include "app/AppState.h"
#include "settings/ExclusionList.h"
#include "settings/FileExtensions.h"
#include "settings/PrefsInterlocks.h"
#include "settings/SettingsTable.h"
#include "text/Text.h"

namespace trimora {

SinceDateContext PrefsContext::sinceDate() {
  return {live, window.since, mainView, app.DateCheck, dialogs, today, dateOrder};
}

namespace PreferencesSession {
namespace {

using A = DefaultAction;

// ExtensionList reads no value, so its step leaves the third field at 0.
constexpr DefaultStep kFilters[] = {
    {"FileExtensions", A::ExtensionList},
    {"NotCopyInvisibleFiles", A::Check, 1},
    {"NestedFolders", A::Check, 1},
    {"CaseSensitive", A::Check, 1},
    {"ApplyOnlyToOptimizing", A::Check, 0},
    {"ConsiderCase", A::Check, 1},
    {"NotOptimizeSpecialFiles", A::Check, 1},
};

// Radio buttons come as an on step and an off step: AllReturns 1 with WasteReturns 0, AllTabs 1
// with WasteTabs 0.
constexpr DefaultStep kRerozovar[] = {
    {"AllCodeXHTML", A::Check, 0},
    {"OptimizeJS", A::Check, 1},
    {"RemoveCommentsJS", A::Check, 1},
    {"RemoveBlockCommentsJS", A::Check, 1},
    {"RemoveReturns", A::Check, 1},
    {"AllReturns", A::Radio, 1},
    {"WasteReturns", A::Radio, 0},
    {"AllTabs", A::Radio, 1},
    {"WasteTabs", A::Radio, 0},
    {"RemoveSpace", A::Check, 1},
    {"AlsoNcode", A::Check, 0},
    {"AlsoTcode", A::Check, 0},
    {"RemoveRedundantTags", A::Check, 1},
    {"RemoveQuotes", A::Check, 1},
    {"OptimizePNGimages", A::Check, 1},
    {"OptimizeJPEGimages", A::Check, 1},
    {"RemoveCommentsHTML", A::Check, 1},
    {"RemoveOptionalEndTags", A::Check, 1},
    {"AddAltAttributesToOpt", A::Check, 0},
    {"AddWHAttributesToOpt", A::Check, 0},
    {"QualifyURLs", A::Check, 0},
    {"EncodeEmail", A::Check, 0},
    {"RemoveMacromediaComments", A::Check, 0},
    {"RemoveCSScomments", A::Check, 0},
};

// The DateYear step stands for the whole date: it calls SinceDate::setYesterday, after DateTime
// has been selected as the mode.
constexpr DefaultStep kSmartHandling[] = {
    {"DateDefined", A::Radio, 0},
    {"DateToday", A::Radio, 0},
    {"DateTime", A::Radio, 1},
    {"FileSize", A::Radio, 0},
    {"DateYear", A::Yesterday},
};

// DirectConnect has no step here, so it keeps the user's choice, and the CheckUpdate step depends
// on it.
constexpr DefaultStep kMiscellaneous[] = {
    {"AddMissingAltAttributes", A::Check, 1},
    {"AddMissingWHAttributes", A::Check, 1},
    {"CheckAltAttributes", A::Check, 1},
    {"WriteToHistoryLog", A::Check, 1},
    {"CreatorType", A::Check, 0},
    {"CreatorTypeList", A::Choice, 0},
    {"LabelColorList", A::Choice, 0},
    {"LabelColor", A::Check, 0},
    {"RememberCurrentFunction", A::Check, 0},
    {"LinkCheckingCase", A::Check, 1},
    {"ExternalLinkChecking", A::Check, 0},
    {"DecodeHexPairs", A::Check, 0},
    {"LiveScroll", A::Check, 1},
    {"CheckUpdate", A::CheckUpdateIfConnected, 1},
    {"AutoActivateCodeWindow", A::Check, 0},
    {"OptimizeOnlyImages", A::Check, 0},
};

constexpr DefaultStep kExtra[] = {
    {"FontSize10", A::Radio, 0},
    {"FontSize11", A::Radio, 1},
    {"FontSize12", A::Radio, 0},
    {"CapDupWebFolderName", A::Check, 0},
    {"AlwaysDropRecursive", A::Check, 0},
    {"ShowFilePaths", A::Check, 0},
    {"ViewPageInBrowser", A::Check, 1},
    {"JPEGquality", A::Slider, SettingsTable::kDefaultJPEGquality},
    {"CompressVeryHigh", A::Radio, 0},
    {"CompressHigh", A::Radio, 1},
    {"CompressLow", A::Radio, 0},
    {"ConvertPNG", A::Check, 1},
};

// The leading whole number of a stored text; 0 when it starts with none.
int leadingNumber(std::string_view v) {
  // Only spaces are skipped, and reading ends at the first non-digit: "  -12px" gives -12.
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  // Stops once n reaches 1000000, so the result has at most seven digits and fits an int:
  // "123456789" gives 1234567.
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 1000000; ++i) n = n * 10 + (v[i] - '0');
  return static_cast<int>(negative ? -n : n);
}

// Puts the current web folder's options record back as the preparation
// applied it: the first record of the web folder; none, while the list
// holds records of other web folders, gives the defaults.
void reapplyOptionsRecord(Settings& s, const AppState& app) {
  if (app.pref3Str.empty()) return;
  // An empty web folder name is not searched for; it counts as not found and so leads to the
  // defaults.
  auto found = app.WebFolderName.empty()
                   ? std::nullopt
                   : RecordList::find(app.pref3Str, app.WebFolderName, kOptionsFieldSep);
  if (found)
    WebFolderOptionsRecord::parse(std::string_view(app.pref3Str).substr(found->position, found->length))
        .applyTo(s);
  else
    s.SetDefaultOptions();
}

}  // namespace

std::string currentSiteLabel(std::string_view menuText) {
  // Only the first bar with three spaces on each side cuts the text: "Home   |   x" gives "Home",
  // while "a | b" stays whole.
  const std::size_t bar = menuText.find("   |   ");
  return std::string(bar == std::string_view::npos ? menuText : menuText.substr(0, bar));
}

std::string_view defaultButtonCaption(int tab) {
  switch (tab) {
    case FiltersTab: return "Set &Defaults for 'Filters'";
    case RerozovarTab: return "Set &Defaults for 'Rerozovar'";
    case SmartHandlingTab: return "Set &Defaults for 'Smart Handling'";
    case MiscellaneousTab: return "Set &Defaults for 'Miscellaneous'";
    case ExtraTab: return "Set &Defaults for 'Extra'";
    default: return kFirstDefaultButtonCaption;
  }
}

void ActivatePrefs(PrefsContext& ctx, std::string_view menuText) {
  Settings& s = ctx.live;
  PrefsWindowState& w = ctx.window;
  AppState& app = ctx.app;

  // Below the main window's stored position.
  const std::string left = app.AppPrefs.readItem("General Preferences", "WindowLeft");
  // A missing item keeps the position the window already has; a stored text without a number gives
  // 0.
  if (!left.empty()) w.left = leadingNumber(left);
  const std::string top = app.AppPrefs.readItem("General Preferences", "WindowTop");
  // A stored top of 100 puts this window at 123.
  if (!top.empty()) w.top = leadingNumber(top) + 23;

  // No update check without a permanent connection.
  if (!s.getBool("DirectConnect") && s.getBool("CheckUpdate")) s.set("CheckUpdate", false);

  // PrefsTabValue changes only in Save, so after a Cancel the next preparation returns to the last
  // saved tab.
  w.visibleTab = w.PrefsTabValue;
  // Taken after the CheckUpdate correction, so Cancel cannot bring that check back, and before the
  // web folder's options are prepared, which is why Cancel has to apply the record again.
  w.snapshot = s;

  prepareWebFolderOptions(s, app.WebFolderName, app.prefStr, app.pref3Str, app.newWF);
  // Compares against the snapshot just taken, so it has to follow prepareWebFolderOptions to see
  // what that call changed.
  PrefsInterlocks::followChanges(s, w.snapshot);
  w.excludedRows = excludedItems(s.getText("ExcludedFolders"));
  w.currentSite = currentSiteLabel(menuText);
  w.CancelButtonPressed = false;
}

void Open(PrefsContext& ctx, std::string_view menuText) {
  ExclusionList::syncCopies(ctx.live, ctx.app);
  ActivatePrefs(ctx, menuText);
  // Has to come after ActivatePrefs, which sets visibleTab from PrefsTabValue.
  ctx.window.visibleTab = FiltersTab;
  SinceDateContext since = ctx.sinceDate();
  SinceDate::setYesterday(since);
}

void Save(PrefsContext& ctx) {
  Settings& s = ctx.live;
  // A copy, because save works on the same settings and the year may differ afterwards; only then
  // is the date parsed again.
  const std::string year = s.getText("DateYear");
  s.save(ctx.app.AppPrefs, ctx.app.WebFolderName, ctx.app.prefStr, ctx.app.pref3Str,
         ctx.today ? ctx.today->year : 0);
  if (s.getText("DateYear") != year) {
    SinceDateContext since = ctx.sinceDate();
    SinceDate::ParseTheDate(since);
  }
  ctx.window.PrefsTabValue = ctx.window.visibleTab;
  ctx.app.PrefsWindowVisible = false;
  ctx.window.visible = false;
}

void Cancel(PrefsContext& ctx) {
  PrefsWindowState& w = ctx.window;
  w.CancelButtonPressed = true;
  // Read before the snapshot replaces the live values; afterwards the mode to compare with would
  // be lost.
  const SmartMode before = SmartHandling::currentMode(ctx.live);

  // A copy, not a move: followChanges below still compares with the snapshot.
  ctx.live = w.snapshot;
  reapplyOptionsRecord(ctx.live, ctx.app);
  PrefsInterlocks::followChanges(ctx.live, w.snapshot);
  w.excludedRows = excludedItems(ctx.live.getText("ExcludedFolders"));

  // The copies follow the restored boxes; the revert asks nothing.
  ExclusionList::syncCopies(ctx.live, ctx.app);

  SinceDateContext since = ctx.sinceDate();
  SinceDate::ParseTheDate(since);  // also repairs a year that is not four digits
  const SmartMode after = SmartHandling::currentMode(ctx.live);
  // The mode is selected again only when the restored settings give a different one.
  if (after != before) SmartHandling::selectMode(after, since);

  ctx.app.PrefsWindowVisible = false;
  w.visible = false;
}

bool hasUnsavedChanges(const Settings& live, const PrefsWindowState& window) {
  return !(live == window.snapshot);
}

// A tab number outside the enum gives an empty span, so Set Defaults then carries out no step.
std::span<const DefaultStep> defaultsOfTab(int tab) {
  switch (tab) {
    case FiltersTab: return kFilters;
    case RerozovarTab: return kRerozovar;
    case SmartHandlingTab: return kSmartHandling;
    case MiscellaneousTab: return kMiscellaneous;
    case ExtraTab: return kExtra;
    default: return {};
  }
}

void SetDefaultsOfVisibleTab(PrefsContext& ctx) {
  Settings& s = ctx.live;
  const int tab = ctx.window.visibleTab;
  SinceDateContext since = ctx.sinceDate();
  for (const DefaultStep& step : defaultsOfTab(tab)) {
    switch (step.action) {
      case A::Check: s.set(step.control, step.value != 0); break;
      case A::Radio:
        if (step.value == 0) {
          // The smart-handling radios go through selectMode, which also gets the since-date
          // context; other radios use the general setRadio.
          s.set(step.control, false);
        } else if (auto mode = SmartHandling::modeOfRadio(step.control)) {
          SmartHandling::selectMode(*mode, since);
        } else {
          s.setRadio(step.control);
        }
        break;
      case A::Choice:
      case A::Slider: s.set(step.control, step.value); break;
      case A::ExtensionList: {
        // The question works on a copy of the list, which is written back whatever the answer.
        // extensionWarning lives in the window state, so it outlasts this call.
        std::vector<std::string> rows = s.getList("FileExtensions");
        FileExtensions::SetDefaultFileExtensions(rows, ctx.window.extensionWarning, ctx.dialogs);
        s.set("FileExtensions", std::move(rows));
        break;
      }
      case A::Yesterday: SinceDate::setYesterday(since); break;
      case A::CheckUpdateIfConnected:
        // Without DirectConnect the box keeps its present value; it is not cleared here.
        if (s.getBool("DirectConnect")) s.set(step.control, true);
        break;
    }
  }
  // These calls run once, after the last step, so they work on the tab's finished values.
  switch (tab) {
    case FiltersTab: ExclusionList::syncCopies(s, ctx.app); break;
    case RerozovarTab: s.applyInterlocks(); break;
    case ExtraTab: s.followCompressionLevel(); break;
    default: break;
  }
}

}  // namespace PreferencesSession
}  // namespace trimora
