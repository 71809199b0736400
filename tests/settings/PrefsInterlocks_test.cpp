/*
 * Checks which Preferences controls lock others and what happens to the values behind a lock.
 * PrefsInterlocks::enabled answers from the settings, while userChanged is called after a setting
 * has changed and adjusts those that depend on it; where a lock opens, it may read the web
 * folder's record or the preferences text from the app state. AttributeNotes keeps flags of its
 * own for the notes and locks around the alt, width and height options. Its handlers depend on the
 * function chosen, and settle runs after them.
 */
#include "settings/PrefsInterlocks.h"

#include <gtest/gtest.h>

#include <string>

#include "app/AppState.h"
#include "settings/AttributeNotes.h"
#include "settings/Settings.h"
#include "settings/WebFolderRecords.h"

namespace trimora {
namespace {

namespace PI = PrefsInterlocks;

// The control must be enabled or not, as the last field says, when master is set to masterOn and
// the other settings have their defaults.
struct LockCase {
  const char* master;
  bool masterOn;
  const char* control;
  bool enabled;
};

TEST(PrefsInterlocks, EachLockFollowsItsMaster) {
  // RemoveReturns and its like lock while they are off; AllCodeXHTML works the other way round and
  // locks while it is on.
  const LockCase cases[] = {
      {"RemoveReturns", false, "AlsoNcode", false},
      {"RemoveReturns", false, "AllReturns", false},
      {"RemoveReturns", true, "WasteReturns", true},
      {"RemoveSpace", false, "WasteTabs", false},
      {"RemoveBlockCommentsJS", false, "RemoveCSScomments", false},
      {"RemoveCommentsHTML", false, "RemoveMacromediaComments", false},
      {"AllCodeXHTML", true, "RemoveOptionalEndTags", false},
      {"AllCodeXHTML", true, "RemoveQuotes", false},
      {"AllCodeXHTML", false, "RemoveQuotes", true},
      {"DirectConnect", false, "CheckUpdate", false},
      {"CreatorType", true, "CreatorTypeList", false},  // no creator codes on Linux
      {"CreatorType", true, "CreatorType", false},
      {"LabelColor", true, "LabelColorList", true},
      {"DateDefined", false, "DateYear", false},
      {"DateDefined", true, "DateMonth", true},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(std::string(c.master) + " -> " + c.control);
    Settings s = Settings::defaults();
    // No userChanged is needed here: enabled works from the current values, so the answer is right
    // as soon as the master is set.
    s.set(c.master, c.masterOn);
    EXPECT_EQ(PI::enabled(s, c.control), c.enabled);
  }
  Settings s = Settings::defaults();
  s.set("LabelColor", true);
  // With false as the third argument both label controls are locked, even though LabelColor is on.
  // OptimizeJS has no lock here and stays enabled.
  EXPECT_FALSE(PI::enabled(s, "LabelColor", false));
  EXPECT_FALSE(PI::enabled(s, "LabelColorList", false));
  EXPECT_TRUE(PI::enabled(s, "OptimizeJS"));
}

TEST(PrefsInterlocks, ALockSwitchesOffWhatItHoldsAndFreeingChecksNothing) {
  AppState app;
  Settings s = Settings::defaults();
  s.set("AlsoNcode", true);
  s.setRadio("WasteReturns");
  s.set("RemoveReturns", false);
  // The setting changes first and userChanged follows. Without the call AlsoNcode would stay on
  // behind a locked checkbox.
  PI::userChanged(s, "RemoveReturns", app);
  EXPECT_FALSE(s.getBool("AlsoNcode"));
  EXPECT_TRUE(s.getBool("WasteReturns"));  // the radio choice stays

  // Opening the lock brings nothing back: AlsoNcode stays off although it was on before the lock
  // closed.
  s.set("RemoveReturns", true);
  PI::userChanged(s, "RemoveReturns", app);
  EXPECT_FALSE(s.getBool("AlsoNcode"));
  EXPECT_TRUE(s.getBool("WasteReturns"));
}

// A web folder's options record with the two options XHTML locks.
static std::string xhtmlRecord(const char* name, bool removeOptionalEndTags, bool removeQuotes) {
  // Field 1 of a record is the name and values begins with field 2, so field 12 lies at index 10
  // and field 20 at index 18.
  WebFolderOptionsRecord record = WebFolderOptionsRecord::defaults(name);
  record.values[12 - 2] = removeOptionalEndTags;
  record.values[20 - 2] = removeQuotes;
  return record.format() + kRecordEnd;
}

TEST(PrefsInterlocks, XHTMLOffGivesBackTheRecordsValues) {
  AppState app;
  app.WebFolderName = "site";
  // The name of the matching record is in capitals, so the search has to ignore case, and it has
  // to pass over the record of "other".
  app.pref3Str = WebFolderOptionsRecord::defaults("other").format() + kRecordEnd +
                 xhtmlRecord("SITE", false, true);

  Settings s = Settings::defaults();
  s.set("AllCodeXHTML", true);
  PI::userChanged(s, "AllCodeXHTML", app);
  EXPECT_FALSE(s.getBool("RemoveOptionalEndTags"));
  EXPECT_FALSE(s.getBool("RemoveQuotes"));

  // Both options are off under the lock. What comes back is the record's pair, false and true, so
  // RemoveQuotes is checked again and RemoveOptionalEndTags is not.
  s.set("AllCodeXHTML", false);
  PI::userChanged(s, "AllCodeXHTML", app);
  EXPECT_FALSE(s.getBool("RemoveOptionalEndTags"));
  EXPECT_TRUE(s.getBool("RemoveQuotes"));

  // No record of the web folder: both keep their values.
  app.pref3Str = WebFolderOptionsRecord::defaults("other").format() + kRecordEnd;
  s.set("RemoveQuotes", false);
  PI::userChanged(s, "AllCodeXHTML", app);
  EXPECT_FALSE(s.getBool("RemoveQuotes"));
}

// A file edited by hand may hold two records of the web folder: the first
// is the one the window applies, and so the one XHTML off gives back.
TEST(PrefsInterlocks, XHTMLOffGivesBackTheRecordTheWindowApplied) {
  AppState app;
  app.WebFolderName = "site";
  // The two records hold opposite values, so code that took the second one would get both options
  // wrong.
  app.pref3Str = xhtmlRecord("site", false, true) + xhtmlRecord("Site", true, false);

  Settings applied = Settings::defaults();
  applyWebFolderRecords(applied, app.WebFolderName, "", app.pref3Str);
  EXPECT_FALSE(applied.getBool("RemoveOptionalEndTags"));
  EXPECT_TRUE(applied.getBool("RemoveQuotes"));

  Settings s = applied;
  s.set("AllCodeXHTML", true);
  PI::userChanged(s, "AllCodeXHTML", app);
  s.set("AllCodeXHTML", false);
  PI::userChanged(s, "AllCodeXHTML", app);
  EXPECT_EQ(s.getBool("RemoveOptionalEndTags"), applied.getBool("RemoveOptionalEndTags"));
  EXPECT_EQ(s.getBool("RemoveQuotes"), applied.getBool("RemoveQuotes"));
}

TEST(PrefsInterlocks, APermanentConnectionBringsBackTheSavedUpdateCheck) {
  for (const char* saved : {"true", "FALSE", ""}) {
    SCOPED_TRACE(saved);
    AppState app;
    app.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) +
                            "\n[Starting Up]\nCheck for update of Trimora=" + saved + "\n";
    Settings s = Settings::defaults();
    s.set("CheckUpdate", true);
    // Losing the connection clears CheckUpdate, so its return depends on the preferences text
    // alone: "true" checks it again, while "FALSE" and an empty value leave it off.
    s.set("DirectConnect", false);
    PI::userChanged(s, "DirectConnect", app);
    EXPECT_FALSE(s.getBool("CheckUpdate"));
    s.set("DirectConnect", true);
    PI::userChanged(s, "DirectConnect", app);
    EXPECT_EQ(s.getBool("CheckUpdate"), std::string(saved) == "true");
  }
}

TEST(PrefsInterlocks, ThePngLevelFollowsItsRadioButtons) {
  AppState app;
  Settings s = Settings::defaults();
  // The default level is 1, so the order 2, 0, 1 makes each button change the level.
  for (auto [radio, level] : {std::pair{"CompressVeryHigh", 2}, {"CompressLow", 0}, {"CompressHigh", 1}}) {
    s.setRadio(radio);
    PI::userChanged(s, radio, app);
    EXPECT_EQ(s.getInt("PNGcompressionLevel"), level) << radio;
  }
}

TEST(PrefsInterlocks, ImageNotesFollowTheirOptions) {
  Settings s = Settings::defaults();
  EXPECT_TRUE(PI::noteShown(s, "StaticText23"));
  s.set("OptimizePNGimages", false);
  EXPECT_FALSE(PI::noteShown(s, "StaticText29"));
}

// ---- The tag checker's options and the optimizer's attribute options.

constexpr int kOptimize = 0, kCheckTags = 1, kCheckLinks = 2;

TEST(AttributeNotes, UnderOptimizingBothNotesShowAndLock) {
  Settings s = Settings::defaults();
  s.set("AddMissingAltAttributes", false);
  AttributeNotes n;
  n.widthHeightToOptChanged(true, kOptimize);
  s.set("AddAltAttributesToOpt", true);
  // The handler returns "Edit C&ode" when the option goes on and "&View Code" when it goes off.
  EXPECT_EQ(n.altToOptChanged(true, kOptimize, s), "Edit C&ode");

  EXPECT_TRUE(n.widthHeightNote);
  EXPECT_TRUE(n.altNote);
  EXPECT_EQ(n.altNoteText(), "You have chosen to add missing alt attributes while optimizing.");
  EXPECT_TRUE(n.bracketDown);
  EXPECT_FALSE(n.addMissingWHEnabled);
  EXPECT_FALSE(n.addMissingAltEnabled);
  EXPECT_FALSE(n.checkAltEnabled);
  // The tag checker's own option keeps its value.
  EXPECT_FALSE(s.getBool("AddMissingAltAttributes"));
}

TEST(AttributeNotes, TheFunctionChosenDecidesWhatIsLocked) {
  struct Case {
    int function;
    bool whEnabled, checkAltEnabled, note;
  };
  // Under kCheckTags the alt check is locked and the width and height option stays free; under
  // kCheckLinks it is the reverse. The text of the alt note changes in both cases although neither
  // note is shown.
  for (const Case c : {Case{kCheckTags, true, false, false}, Case{kCheckLinks, false, true, false}}) {
    SCOPED_TRACE(c.function);
    Settings s = Settings::defaults();
    AttributeNotes n;
    n.widthHeightToOptChanged(true, c.function);
    n.altToOptChanged(true, c.function, s);
    EXPECT_EQ(n.addMissingWHEnabled, c.whEnabled);
    EXPECT_EQ(n.checkAltEnabled, c.checkAltEnabled);
    EXPECT_EQ(n.widthHeightNote || n.altNote, c.note);
    EXPECT_EQ(n.altNoteText(), "You have chosen to add missing alt attributes while optimizing.");
    // Showing the window under this function frees all three.
    n.windowActivated();
    EXPECT_TRUE(n.addMissingWHEnabled && n.checkAltEnabled && n.addMissingAltEnabled);
  }
}

TEST(AttributeNotes, SwitchingOffFreesThemAgain) {
  Settings s = Settings::defaults();
  AttributeNotes n;
  n.widthHeightToOptChanged(true, kOptimize);
  n.altToOptChanged(true, kOptimize, s);
  // The alt option is still on, yet its note goes back to kAltNoteText: the handler for width and
  // height changes that text as well.
  n.widthHeightToOptChanged(false, kOptimize);
  EXPECT_FALSE(n.widthHeightNote);
  EXPECT_EQ(n.altNoteText(), kAltNoteText);
  EXPECT_TRUE(n.addMissingWHEnabled);

  // Off while CheckAltAttributes is on: freed once the handlers have run.
  EXPECT_EQ(n.altToOptChanged(false, kOptimize, s), "&View Code");
  EXPECT_FALSE(n.altNote);
  EXPECT_FALSE(n.bracketDown);
  EXPECT_TRUE(n.checkAltEnabled);
  // settle looks at CheckAltAttributes: it frees AddMissingAltAttributes here because the check is
  // on, and leaves it locked further down, where the check is off.
  n.settle(s);
  EXPECT_TRUE(n.addMissingAltEnabled);

  // CheckAltAttributes off: AddMissingAltAttributes cleared and locked.
  s.set("AddMissingAltAttributes", true);
  s.set("CheckAltAttributes", false);
  // One change of the checkbox runs both the interlock and the handler of the notes. After the two
  // calls the dependent option must be off as well as locked.
  PrefsInterlocks::userChanged(s, "CheckAltAttributes", AppState{});
  n.checkAltChanged(s);
  EXPECT_FALSE(s.getBool("AddMissingAltAttributes"));
  EXPECT_FALSE(n.addMissingAltEnabled);
  n.settle(s);
  EXPECT_FALSE(n.addMissingAltEnabled);
  s.set("CheckAltAttributes", true);
  // Checking it again frees the dependent option at once, without a call of settle.
  n.checkAltChanged(s);
  EXPECT_TRUE(n.addMissingAltEnabled);
}

}  // namespace
}  // namespace trimora
