/*
 * Turns the stored words of the preferences file into start-up values and writes the window's
 * values back. A missing key reads as "", so each default here hangs on how an empty word is
 * judged. The key texts, "&" included, stand in both the reading and the writing function and must
 * stay alike, or a setting is written and not found again.
 */
#include "app/MainPrefs.h"

#include <cctype>
#include <climits>

#include "text/Text.h"

namespace trimora {

using namespace MainPrefs;

namespace {

// An empty or odd text matches neither word, so isTrue(...) takes a missing key as off and
// !isFalse(...) takes it as on.
bool isTrue(const std::string& v) { return text::equalsCI(v, "true"); }
bool isFalse(const std::string& v) { return text::equalsCI(v, "false"); }

// An empty or missing key gives nullopt, but a text without a leading number counts as a stored 0.
std::optional<int> number(const PrefFileItem& prefs, const char* key) {
  const std::string v = prefs.readItem(kGeneral, key);
  if (v.empty()) return std::nullopt;
  return leadingNumber(v);
}

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// " -12px" gives -12, "+7" gives 7 and "x5" gives 0, as reading stops at the first character that
// is not a digit.
int leadingNumber(const std::string& t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  long long n = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
    n = n * 10 + (t[i] - '0');
    // Capped after each digit, n stays far inside long long however many digits follow, and the
    // result lies between -INT_MAX and INT_MAX.
    if (n > INT_MAX) n = INT_MAX;  // a runaway number stays a number
  }
  return static_cast<int>(negative ? -n : n);
}

StoredMainWindow readMainWindowKeys(const PrefFileItem& prefs, std::string_view folderCaption) {
  StoredMainWindow s;

  // Connection: an older key that says "false" wins over the current one.
  s.checkUpdate = isTrue(prefs.readItem(kStartingUp, "Check for update of Trimora"));
  bool offline = isFalse(prefs.readItem(kGeneral, "Cable/ADSL/DSL/T1/T3"));
  if (!offline) offline = isFalse(prefs.readItem(kGeneral, "Cable/ADSL/VDSL/T1/T3"));
  // checkUpdate has to be read before this point, since being offline switches it off whatever was
  // stored.
  if (offline) {
    s.directConnect = false;
    s.checkUpdate = false;
  }

  s.dontShowTextEditLogMsg = isTrue(prefs.readItem(kDialogs, kTextEditLogMsgKey));
  s.dontShowBrokenLinksMsg = isTrue(prefs.readItem(kDialogs, kBrokenLinksMsgKey));

  // The assignment yields the optional itself, so the size is compared only when one was stored:
  // 400 becomes 561, 900 stays, an empty key stays nullopt.
  if ((s.height = number(prefs, "WindowHeight")) && *s.height < kMinHeight) s.height = kMinHeight;
  if ((s.width = number(prefs, "WindowWidth")) && *s.width < kMinWidth) s.width = kMinWidth;
  // Only negative positions are replaced: -5 becomes 300, while 0 is kept.
  if ((s.left = number(prefs, "WindowLeft")) && *s.left < 0) s.left = kLeftForNegative;
  if ((s.top = number(prefs, "WindowTop")) && *s.top < 0) s.top = kTopForNegative;
  s.maximized = isTrue(prefs.readItem(kGeneral, "WindowMaximized"));

  s.ViewerTop = number(prefs, "HTMLViewerTop").value_or(0);
  s.ViewerLeft = number(prefs, "HTMLViewerLeft").value_or(0);
  s.ViewerWidth = number(prefs, "HTMLViewerWidth").value_or(0);
  s.ViewerHeight = number(prefs, "HTMLViewerHeight").value_or(0);
  s.iViewerTop = number(prefs, "ImageViewerTop").value_or(0);
  s.iViewerLeft = number(prefs, "ImageViewerLeft").value_or(0);

  // A text equal to the old default is replaced by the new one; the comparison is exact, so widths
  // that differ in a single blank are kept.
  s.ColumnWidths1 = prefs.readItem(kGeneral, "Rerozovar Log Column Width");
  if (s.ColumnWidths1.empty() || s.ColumnWidths1 == kColumnWidths1Old)
    s.ColumnWidths1 = kColumnWidths1Default;
  s.ColumnWidths2 = prefs.readItem(kGeneral, "TagCheck Log Column Width");
  if (s.ColumnWidths2.empty()) s.ColumnWidths2 = kColumnWidthsDefault;
  s.ColumnWidths3 = prefs.readItem(kGeneral, "LinkCheck Log Column Width");
  if (s.ColumnWidths3.empty()) s.ColumnWidths3 = kColumnWidthsDefault;

  if (isTrue(prefs.readItem(kStartingUp, "Remember Current Function"))) {
    const int f = number(prefs, "User Defined Function").value_or(0);
    // Only 0, 1 and 2 are functions; anything else would choose none.
    s.functionIndex = f >= 0 && f <= 2 ? f : 0;
  }

  s.selectAFile = isTrue(prefs.readItem(kGeneral, "F&ile"));
  // A stored "false" ends the search just as "true" does; only an empty word leads on to the next
  // key.
  std::string folder = prefs.readItem(kGeneral, folderCaption);
  for (const char* other : kFolderScopeKeys)
    if (folder.empty()) folder = prefs.readItem(kGeneral, other);
  s.selectAFolder = isTrue(folder);
  s.selectWebFolder = !isFalse(prefs.readItem(kGeneral, "Entire &Web Folder"));
  s.recursive = !isFalse(prefs.readItem(kGeneral, "Recursive"));
  s.smartHandling = isTrue(prefs.readItem(kGeneral, "Sm&art Handling"));
  return s;
}

// Rows "a" and "b" give "a", TAB, "b", TAB; no rows give an empty value.
std::string webFolderPathsValue(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) {
    out += row;
    out += '\t';
  }
  return out;
}

void writeMainWindowKeys(PrefFileItem& prefs, const MainWindowKeys& k, bool reset) {
  auto str = [&](const char* key, const std::string& value) {
    prefs.writeItemString(kGeneral, key, value);
  };
  auto num = [&](const char* key, int value) { str(key, std::to_string(value)); };

  // The emptied keys stay in the text as "key=", which reads back like a missing key.
  if (reset) {
    for (const char* key : {"Current Web Folder Path", "Rerozovar Output Path",
                            "Current Web Folder Name", "Web Folder Paths",
                            "Current Web Folder Index"})
      str(key, "");
    prefs.writeItemBoolean(kGeneral, "Sm&art Handling", false);
    prefs.writeItemString("Optimization Options", "Options", "");
  } else {
    str("Current Web Folder Path", k.thisWebFolderPath);
    str("Rerozovar Output Path", k.RerozovarOutputPath);
    if (k.menuRows) str("Web Folder Paths", webFolderPathsValue(*k.menuRows));
    str("Current Web Folder Name", k.WebFolderName);
    // The index is skipped together with the list, so the stored index keeps belonging to the
    // stored rows.
    if (k.menuRows) num("Current Web Folder Index", k.menuIndex);
    prefs.writeItemBoolean(kGeneral, "Sm&art Handling", k.smartHandling);
  }
  prefs.writeItemBoolean(kDialogs, "WindowHelpTags", k.helpTags);
  str("Log Folder Path", k.LogPath);
  if (k.rememberFunction) num("User Defined Function", k.functionIndex);
  str("F&ile", boolText(k.selectAFile));
  // The keys of the other captions keep their words; readMainWindowKeys looks at them only while
  // the current caption's key is empty.
  prefs.writeItemString(kGeneral, k.folderCaption, boolText(k.selectAFolder));
  str("Entire &Web Folder", boolText(k.selectWebFolder));
  str("Recursive", boolText(k.recursive));
  str("Rerozovar Log Column Width", k.ColumnWidths1);
  str("TagCheck Log Column Width", k.ColumnWidths2);
  str("LinkCheck Log Column Width", k.ColumnWidths3);
  // Geometry is written without limits, which are applied on reading: a left of -8 is stored as -8
  // and comes back as 300.
  num("WindowHeight", k.height);
  num("WindowWidth", k.width);
  num("WindowLeft", k.left);
  num("WindowTop", k.top);
  str("WindowMaximized", boolText(k.maximized));
  num("HTMLViewerTop", k.ViewerTop);
  num("HTMLViewerLeft", k.ViewerLeft);
  num("HTMLViewerWidth", k.ViewerWidth);
  num("HTMLViewerHeight", k.ViewerHeight);
  num("ImageViewerTop", k.iViewerTop);
  num("ImageViewerLeft", k.iViewerLeft);
}

}  // namespace trimora
