/*
 * Takes the Preferences window through a session and checks what is left in the settings, the
 * window state and the app state, which the session functions share through one PrefsContext.
 * ActivatePrefs takes a snapshot, applies the records of the current web folder to the live
 * settings and places the window; the tests of Cancel and Save call it first, while
 * SetDefaultsOfVisibleTab also runs without it. Records are strings ended by \v. The one in
 * prefStr parts its fields with \f, the one in pref3Str with TAB, and both begin with the web
 * folder's name.
 */
#include "settings/PreferencesSession.h"

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/ScriptedDialogs.h"
#include "settings/FileExtensions.h"

namespace trimora {
namespace {

namespace PS = PreferencesSession;

// The session functions reach the other members through ctx, so a test may change live, window or
// app directly and the next call sees it. A copied Session would have a ctx that still refers to
// the members of the original.
struct Session {
  AppState app;
  Settings live = Settings::defaults();
  PrefsWindowState window;
  SmartModeView view;
  ScriptedDialogs dialogs;
  PrefsContext ctx;

  explicit Session(CivilDate today = {2026, 12, 16})
      : ctx{live, window, app, view, dialogs, today, DateOrder::fromFormat("%m/%d/%Y")} {
    // The text starts as a bare header line, which means nothing is stored. The web folder's name
    // decides which records count: those that begin with "site".
    app.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) + "\n";
    app.WebFolderName = "site";
  }
  // Replaces the whole text, so a second call drops the sections of the first.
  void prefs(std::string_view body) {
    app.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) + "\n" + std::string(body);
  }
};

// The names whose values differ, for a readable failure.
std::string differences(const Settings& a, const Settings& b) {
  // Walks the names of a: one that b lacks counts as different, but one that b alone has goes
  // unreported. An empty result means that nothing differs.
  std::string out;
  for (const auto& [name, value] : a.values()) {
    const Settings::Value* other = b.find(name);
    if (!other || !(*other == value)) out += name + " ";
  }
  return out;
}

// The name of the current site is the part before the bar without its trailing blanks, here "My
// Site". A row without a bar, such as "Site", is taken whole.
constexpr std::string_view kMenuRow = "My Site   |   /home/u/My Site/";

// The record of "other" comes first and has to be passed over. In that of "site" field 2 is the
// exclusion list, where a TAB ends each item; in live a line end takes its place. The top edge
// gets 23 added, so a stored 100 gives 123, while the left edge is used as stored.
TEST(ActivatePrefs, AppliesTheRecordAndPlacesTheWindow) {
  Session t;
  t.prefs(" \n[General Preferences]\nWindowLeft=40\nWindowTop=100\n");
  t.app.prefStr = "other\fz\t\vsite\fa\tb.html\t\ftrue\ffalse\ftrue\f\fTRUE\ffalse\v";
  t.live.set("ExcludedFolders", std::string("before\n"));
  PS::ActivatePrefs(t.ctx, kMenuRow);

  EXPECT_EQ(t.live.getText("ExcludedFolders"), "a\nb.html\n");
  ASSERT_EQ(t.window.excludedRows.size(), 2u);
  EXPECT_EQ(t.window.excludedRows[0].name, "a");
  EXPECT_TRUE(t.window.excludedRows[0].isFolder);
  EXPECT_EQ(t.window.excludedRows[1].name, "b.html");
  EXPECT_FALSE(t.window.excludedRows[1].isFolder);
  EXPECT_TRUE(t.live.getBool("BodyTag"));
  EXPECT_EQ(t.window.left, 40);
  EXPECT_EQ(t.window.top, 123);
  EXPECT_EQ(t.window.currentSite, "My Site");
  // The snapshot holds the values from before the record was applied.
  EXPECT_EQ(t.window.snapshot.getText("ExcludedFolders"), "before\n");

  // An empty left edge stays; a top edge without digits gives 23.
  t.prefs(" \n[General Preferences]\nWindowLeft=\nWindowTop=abc\n");
  PS::ActivatePrefs(t.ctx, "Site");
  EXPECT_EQ(t.window.left, 40);
  EXPECT_EQ(t.window.top, 23);
  EXPECT_EQ(t.window.currentSite, "Site");
}

// Field 7 chooses between BodyTag and HeadTag. With the name as field 1, the first record has an
// empty field 2, then true, false, true, an empty field 6 and TRUE in field 7. Capitals make no
// difference to "true"; an empty, missing or different value gives HeadTag.
TEST(ActivatePrefs, WhereTheInsertedCodeGoes) {
  struct {
    const char* record;
    bool bodyTag;
  } cases[] = {
      {"site\f\ftrue\ffalse\ftrue\f\fTRUE\ffalse\v", true},
      {"site\f\ftrue\ffalse\ftrue\f\f\ffalse\v", false},    // empty field 7
      {"site\f\ftrue\ffalse\ftrue\f\ffalse\ffalse\v", false},
      {"site\f\ftrue\ffalse\ftrue\v", false},               // a record without field 7
      {"site\f\ftrue\ffalse\ftrue\f\fyes\v", false},
  };
  for (const auto& c : cases) {
    Session t;
    t.app.prefStr = c.record;
    PS::ActivatePrefs(t.ctx, "");
    EXPECT_EQ(t.live.getBool("BodyTag"), c.bodyTag) << c.record;
    EXPECT_EQ(t.live.getBool("HeadTag"), !c.bodyTag) << c.record;
  }
}

TEST(ActivatePrefs, UpdateCheckAndNewWebFolder) {
  Session t;
  // The update check needs a permanent connection: with DirectConnect off, activation clears
  // CheckUpdate although it was on.
  t.live.set("DirectConnect", false);
  t.live.set("CheckUpdate", true);
  t.app.pref3Str = "site\tfalse\tfalse\v";
  // A new web folder gets the default options even if a record with its name exists. The first
  // activation clears the flag, so the second one applies the record and its false values.
  t.app.newWF = true;
  t.window.PrefsTabValue = ExtraTab;
  // Stands for an earlier Cancel; activation has to reset it.
  t.window.CancelButtonPressed = true;
  PS::ActivatePrefs(t.ctx, "");
  EXPECT_FALSE(t.live.getBool("CheckUpdate"));
  EXPECT_FALSE(t.app.newWF);
  EXPECT_TRUE(t.live.getBool("OptimizeJS"));  // the defaults, not the old record
  EXPECT_EQ(t.window.visibleTab, ExtraTab);
  EXPECT_FALSE(t.window.CancelButtonPressed);
  PS::ActivatePrefs(t.ctx, "");
  EXPECT_FALSE(t.live.getBool("OptimizeJS"));  // the record from the next time on
}

TEST(Cancel, EveryValueComesBackByName) {
  Session t;
  // The inserted code holds a TAB.
  t.app.prefStr = "site\fa\t\ftrue\ffalse\ftrue\f<a>!@t<b>\fTRUE\ffalse\v";
  // Open already leaves the values of the record in live, so the snapshot that ActivatePrefs takes
  // equals what the window shows. Without this call the snapshot would hold the values from before
  // the record, and the assertion below would fail.
  PS::Open(t.ctx, kMenuRow);
  PS::ActivatePrefs(t.ctx, kMenuRow);
  const Settings shown = t.live;
  ASSERT_EQ(differences(t.window.snapshot, shown), "");
  // DateCheck lies in the app state, where differences() does not look, so it is kept aside and
  // compared by itself.
  const int dateCheck = t.app.DateCheck;

  // Changes of every kind, the TAB pasted into a text among them.
  t.live.set("AnalyticsCode", std::string("pasted\tcode"));
  t.live.set("WriteToHistoryLog", false);
  t.live.set("NotCopyInvisibleFiles", false);
  t.live.set("JPEGquality", 55LL);
  auto rows = t.live.getList("FileExtensions");
  rows.pop_back();
  t.live.set("FileExtensions", rows);  // no stored list to read back
  t.live.set("ExcludedFolders", std::string("a\nnew\n"));
  t.live.set("LabelColorList", 3LL);
  t.live.set("DateMonth", 2LL);
  t.live.setRadio("DateDefined");
  t.app.DateCheck = 1;
  t.window.visible = true;
  t.app.PrefsWindowVisible = true;

  PS::Cancel(t.ctx);
  EXPECT_EQ(differences(t.live, shown), "");
  // The record writes the TAB as "!@t"; in live it is a real one again, and the pasted text is
  // gone.
  EXPECT_EQ(t.live.getText("AnalyticsCode"), "<a>\t<b>");
  EXPECT_EQ(t.live.getList("FileExtensions").size(), 28u);
  EXPECT_EQ(t.app.DateCheck, dateCheck);
  // What is derived from the settings has to follow them back too: the smart mode text,
  // CopyHiddenFiles as the opposite of NotCopyInvisibleFiles, and one row for the single excluded
  // item "a".
  EXPECT_EQ(t.view.smartModeDisplay, "Date + Time");
  EXPECT_FALSE(t.app.CopyHiddenFiles);
  EXPECT_EQ(t.window.excludedRows.size(), 1u);
  EXPECT_TRUE(t.window.CancelButtonPressed);
  EXPECT_FALSE(t.app.PrefsWindowVisible);
  EXPECT_FALSE(t.window.visible);
  EXPECT_TRUE(t.dialogs.shown().empty());
  EXPECT_FALSE(PS::hasUnsavedChanges(t.live, t.window));
}

TEST(Cancel, AppliesTheOptionsRecordAgain) {
  Session t;
  // Fields 2 to 20 only: the rest read by their rules.
  std::string record = "site";
  for (int field = 2; field <= 20; ++field) record += "\ttrue";
  t.app.pref3Str = "other\tfalse\v" + record + "\v";
  // These values go against the expected ones and are in place before activation, so the
  // expectations below hold only if the record wins over them. The last four start on and must end
  // off, although fields 2 to 20 all say true.
  t.live.set("OptimizePNGimages", false);
  t.live.set("RemoveCSScomments", true);
  t.live.set("AllCodeXHTML", true);
  t.live.set("QualifyURLs", true);
  t.live.set("AlsoTcode", true);
  PS::ActivatePrefs(t.ctx, "");
  PS::Cancel(t.ctx);
  EXPECT_TRUE(t.live.getBool("OptimizePNGimages"));
  EXPECT_FALSE(t.live.getBool("RemoveCSScomments"));
  EXPECT_FALSE(t.live.getBool("AllCodeXHTML"));
  EXPECT_FALSE(t.live.getBool("QualifyURLs"));
  EXPECT_FALSE(t.live.getBool("AlsoTcode"));
  EXPECT_TRUE(t.live.getBool("WasteReturns"));
  EXPECT_FALSE(t.live.getBool("AllReturns"));

  // Records of other web folders only: the defaults.
  Session u;
  u.app.pref3Str = "other\tfalse\vthird\tfalse\v";
  // Off before activation and off again after it, so neither the earlier value nor the edit can
  // supply the true that is expected after Cancel.
  u.live.set("OptimizeJS", false);
  PS::ActivatePrefs(u.ctx, "");
  u.live.set("OptimizeJS", false);
  PS::Cancel(u.ctx);
  EXPECT_TRUE(u.live.getBool("OptimizeJS"));
}

TEST(Cancel, JPEGQualityAsLoaded) {
  struct {
    const char* stored;
    long long quality;
  } cases[] = {{"", 70}, {"JPEGquality=85\n", 85}, {"JPEGquality=40\n", 40},
               {"JPEGquality=100\n", 100}};
  for (const auto& c : cases) {
    Session t;
    // The First Run marker makes load respect a stored quality. Without it load gives 70, as in
    // the session after the loop.
    t.prefs(std::string(" \n[Starting Up]\nFirst Run 8=false\n \n[JPEG Image Quality Index]\n") +
            c.stored);
    t.live.load(t.app.AppPrefs);
    PS::ActivatePrefs(t.ctx, "");
    // 55 is none of the expected numbers, so a Cancel that left the edit in place would fail for
    // every row.
    t.live.set("JPEGquality", 55LL);
    PS::Cancel(t.ctx);
    EXPECT_EQ(t.live.getInt("JPEGquality"), c.quality) << c.stored;
  }
  // The first start of this version shows 70 over a stored 85; Cancel
  // gives back the 70 that was shown.
  Session first;
  first.prefs(" \n[JPEG Image Quality Index]\nJPEGquality=85\n");
  first.live.load(first.app.AppPrefs);
  PS::ActivatePrefs(first.ctx, "");
  first.live.set("JPEGquality", 90LL);
  PS::Cancel(first.ctx);
  EXPECT_EQ(first.live.getInt("JPEGquality"), 70);
}

TEST(Save, StoresAndRemembersTheTab) {
  Session t;
  PS::ActivatePrefs(t.ctx, "");
  // The last line end is missing; Save adds it in live. In the record a TAB ends each item, so the
  // 13 characters compared are "site", \f, "old", TAB, "x", TAB, \f and the first letter of field
  // 3.
  t.live.set("ExcludedFolders", std::string("old\nx"));
  // Save replaces this year by the current one, 2026. With the first month and the first day,
  // DateCheck becomes 2026 * 10000 + 1 * 100 + 1 = 20260101.
  t.live.set("DateYear", std::string("05"));
  t.window.visibleTab = MiscellaneousTab;
  t.app.PrefsWindowVisible = true;
  EXPECT_TRUE(PS::hasUnsavedChanges(t.live, t.window));
  PS::Save(t.ctx);
  EXPECT_EQ(t.app.prefStr.substr(0, 13), "site\fold\tx\t\ft");
  EXPECT_EQ(t.live.getText("ExcludedFolders"), "old\nx\n");
  EXPECT_EQ(t.live.getText("DateYear"), "2026");
  EXPECT_EQ(t.app.DateCheck, 20260101);
  EXPECT_FALSE(t.app.PrefsWindowVisible);
  // Activating again must bring back the saved tab and the saved list, now with one row for each
  // of its two lines.
  PS::ActivatePrefs(t.ctx, "");
  EXPECT_EQ(t.window.visibleTab, MiscellaneousTab);
  EXPECT_EQ(t.live.getText("ExcludedFolders"), "old\nx\n");
  EXPECT_EQ(t.window.excludedRows.size(), 2u);
}

TEST(SetDefaults, FiltersAndTheExtensionList) {
  Session t;
  t.window.visibleTab = FiltersTab;
  auto rows = FileExtensions::defaults();
  std::reverse(rows.begin(), rows.end());
  // The check for completeness ignores order and case. This list therefore passes without a
  // question and stays as it is, capitals included.
  rows[3] = ".JPE";
  t.live.set("FileExtensions", rows);
  t.live.set("NotCopyInvisibleFiles", false);
  t.live.set("ApplyOnlyToOptimizing", true);
  t.live.set("ExcludedFolders", std::string("keep\n"));
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_TRUE(t.dialogs.shown().empty());  // reordered and in capitals: complete
  EXPECT_EQ(t.live.getList("FileExtensions"), rows);
  EXPECT_TRUE(t.live.getBool("NotCopyInvisibleFiles"));
  EXPECT_FALSE(t.live.getBool("ApplyOnlyToOptimizing"));
  EXPECT_FALSE(t.app.CopyHiddenFiles);
  EXPECT_TRUE(t.app.notOptimize_Files);
  EXPECT_EQ(t.live.getText("ExcludedFolders"), "keep\n");

  // One extension more than the defaults is enough to bring up the question. The answer Action
  // replaces the whole list, so the added ".x" and the order of the rows are lost.
  rows.push_back(".x");
  t.live.set("FileExtensions", rows);
  t.dialogs.answer(DialogButton::Action);  // "Restore Default Listing"
  PS::SetDefaultsOfVisibleTab(t.ctx);
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage().substr(0, 44), "The File Extensions List is not up to date. ");
  EXPECT_EQ(t.live.getList("FileExtensions"), FileExtensions::defaults());
  // Once in a session.
  t.live.set("FileExtensions", rows);
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_EQ(t.dialogs.count(), 1u);
}

TEST(SetDefaults, RerozovarGivesTheDefaultOptions) {
  Session t;
  const Settings defaults = Settings::defaults();
  // Turns the controls of the tab away from their defaults, so that a step which does nothing
  // shows up in the comparison below.
  for (const PS::DefaultStep& step : PS::defaultsOfTab(RerozovarTab))
    t.live.set(step.control, !defaults.getBool(step.control));
  t.window.visibleTab = RerozovarTab;
  PS::SetDefaultsOfVisibleTab(t.ctx);
  // The loops run over this same list and would pass without checking anything if it were empty.
  ASSERT_EQ(PS::defaultsOfTab(RerozovarTab).size(), 24u);
  for (const PS::DefaultStep& step : PS::defaultsOfTab(RerozovarTab))
    EXPECT_EQ(t.live.getBool(step.control), defaults.getBool(step.control)) << step.control;
}

// The default date is the day before today, with month and day counted from 0. For 1 March 2024
// that is 29 February, so 1 and 28; for 1 January 2010 it is 31 December 2009, so 11 and 30.
TEST(SetDefaults, SmartHandlingTakesYesterday) {
  struct {
    CivilDate today;
    const char* year;
    long long month, day;
  } cases[] = {{{2024, 3, 1}, "2024", 1, 28}, {{2010, 1, 1}, "2009", 11, 30},
               {{2026, 12, 16}, "2026", 11, 14}};
  for (const auto& c : cases) {
    Session t(c.today);
    // Another radio button is chosen first, so that the return to DateTime is a real change.
    t.live.setRadio("FileSize");
    t.window.visibleTab = SmartHandlingTab;
    PS::SetDefaultsOfVisibleTab(t.ctx);
    EXPECT_EQ(t.live.getText("DateYear"), c.year);
    EXPECT_EQ(t.live.getInt("DateMonth"), c.month);
    EXPECT_EQ(t.live.getInt("DateDay"), c.day);
    EXPECT_TRUE(t.live.getBool("DateTime"));
    EXPECT_FALSE(t.live.getBool("FileSize"));
    EXPECT_EQ(t.view.smartModeDisplay, "Date + Time");
  }
}

TEST(SetDefaults, MiscellaneousAndExtra) {
  Session t;
  t.window.visibleTab = MiscellaneousTab;
  // While DirectConnect is off, the defaults leave the update check off. Once it is on, the same
  // call checks CheckUpdate.
  t.live.set("DirectConnect", false);
  t.live.set("CheckUpdate", false);
  t.live.set("AddMissingAltAttributes", false);
  t.live.set("LabelColorList", 4LL);
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_FALSE(t.live.getBool("CheckUpdate"));
  EXPECT_TRUE(t.live.getBool("AddMissingAltAttributes"));
  EXPECT_EQ(t.live.getInt("LabelColorList"), 0);
  t.live.set("DirectConnect", true);
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_TRUE(t.live.getBool("CheckUpdate"));

  t.window.visibleTab = ExtraTab;
  t.live.setRadio("CompressLow");
  t.live.set("PNGcompressionLevel", 0LL);
  t.live.setRadio("FontSize12");
  t.live.set("JPEGquality", 90LL);
  // The inserted code and its place are the user's own: both keep their values while compression,
  // font size and JPEG quality go back to the defaults.
  t.live.set("AnalyticsCode", std::string("<code>"));
  t.live.setRadio("HeadTag");
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_TRUE(t.live.getBool("CompressHigh"));
  EXPECT_FALSE(t.live.getBool("CompressLow"));
  EXPECT_EQ(t.live.getInt("PNGcompressionLevel"), 1);
  EXPECT_TRUE(t.live.getBool("FontSize11"));
  EXPECT_EQ(t.live.getInt("JPEGquality"), 70);
  EXPECT_EQ(t.live.getText("AnalyticsCode"), "<code>");
  EXPECT_TRUE(t.live.getBool("HeadTag"));

  // A tab outside the panel changes nothing.
  const Settings before = t.live;
  t.window.visibleTab = 7;
  PS::SetDefaultsOfVisibleTab(t.ctx);
  EXPECT_EQ(t.live, before);
  EXPECT_EQ(PS::defaultButtonCaption(ExtraTab), "Set &Defaults for 'Extra'");
  EXPECT_EQ(PS::defaultButtonCaption(SmartHandlingTab), "Set &Defaults for 'Smart Handling'");
}

}  // namespace
}  // namespace trimora
