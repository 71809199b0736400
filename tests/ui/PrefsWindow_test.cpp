// The preferences window on real widgets, built from a given preferences
// text with a fixed today: its controls and captions, the binding to the
// live settings, Save, Cancel and Set Defaults, the basic and advanced
// settings, the lists of the Filters tab, the locks between options, the
// options that act at once, the help tags and the restoring of returns.

#include "ui/preferences/PrefsWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <memory>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Labels.h"
#include "settings/PrefsHelpTags.h"
#include "settings/SettingsTable.h"
#include "settings/WebFolderRecords.h"
#include "support/ScopedEnv.h"
#include "ui/TestServices.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"

namespace trimora::ui {
namespace {

// Shared ground of the window tests: a test first sets what it needs in t.state, then calls
// build(), then works the real widgets by their object names. State set after build() reaches the
// window only through a later call such as showPrefs(), webFolderChanged() or stateChanged(), and
// some tests do just that on purpose.
class PrefsWindowTest : public ::testing::Test {
 protected:
  // The program's start-up with this preferences text, then the window.
  void build(std::string_view body = "") {
    // "First Run 8" marks a file this version has read before.
    std::string text(body);
    // The item has to stand inside its section, so the heading is appended when the body lacks it
    // and the item goes in straight after the heading. A body of "[Starting Up]\nCheck for update
    // of Trimora=true\n" thus becomes the heading, "First Run 8=false", then the update item. A
    // body must end with a line break, because a missing heading is joined directly to its end.
    const std::string startingUp = "[Starting Up]\n";
    if (text.find(startingUp) == std::string::npos) text += startingUp;
    text.insert(text.find(startingUp) + startingUp.size(), "First Run 8=false\n");
    t.state.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) + "\n" + text;
    // The order matters: defaults first, the stored text over them, the current web folder's
    // records last, so that a record wins over the text. WebFolderName, prefStr and pref3Str must
    // therefore be set before build() is called.
    t.settings = Settings::defaults();
    t.settings.load(t.state.AppPrefs);
    applyWebFolderRecords(t.settings, t.state.WebFolderName, t.state.prefStr, t.state.pref3Str);
    main = std::make_unique<MainWindow>(t.services);
    // The window gets a function and not a date, and the function reads the member each time it is
    // called. The window also refers to the services and to *main, so both have to exist before
    // it.
    prefs = std::make_unique<PrefsWindow>(t.services, *main, [this] { return today; });
  }
  // The lookup needs both the object name and the type to match; a control of another class gives
  // null just as a missing one does. EXPECT_TRUE only records the failure and the null is still
  // returned, so a caller that uses the result at once would crash after the message with the
  // name.
  template <typename W = QWidget>
  W* get(const char* name) const {
    W* w = prefs->findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  QCheckBox* box(const char* name) const { return get<QCheckBox>(name); }
  // The window is shown before the tab is chosen, so the tab asked for is the one in front
  // whatever showPrefs() itself selects.
  void showTab(int tab) {
    prefs->showPrefs();
    get<QTabWidget>("TabPanel1")->setCurrentIndex(tab);
  }
  // Lets work that was queued, and not done within the click, take place. Three rounds are made
  // because handling one event can post another, which a single pass might leave waiting.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Members are destroyed in reverse order: the preferences window first, then the main window it
  // refers to, then the services both use. Moving t below the windows would leave them with
  // dangling references while they are torn down.
  TestServices t;
  // The first day of a year makes "yesterday" cross both a month and a year: 2010-01-01 gives 31
  // December 2009, so a mistake in either step shows in the date fields.
  std::optional<CivilDate> today = CivilDate{2010, 1, 1};
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<PrefsWindow> prefs;
};

// Every control of the five tabs and the bottom bar. The design's three
// canvases that only carried the help tags of disabled controls have no
// place here: tooltips reach disabled controls themselves.
constexpr const char* kControls[] = {
    "SavePrefButton", "CancelPrefButton", "DefaultPrefButton", "TabPanel1", "HelpInfo",
    "ShowAdvancedControls", "GroupBox2", "GroupBox4", "GroupBox11", "StaticText1", "FileExtensions",
    "RemoveExtension", "ExcludedFolders", "StaticText3", "ExcludedItems", "CurrentSite",
    "CaseSensitive", "NestedFolders", "ApplyOnlyToOptimizing", "RemoveItem", "ExcludeFileButton",
    "ExcludeFolderButton", "NotCopyInvisibleFiles", "ConsiderCase", "NotOptimizeSpecialFiles",
    "GroupBox1", "StaticText16", "CurrentSite2", "AllCodeXHTML", "OptimizeJS", "RemoveCommentsJS",
    "RemoveBlockCommentsJS", "RemoveCommentsHTML", "RemoveMacromediaComments",
    "RemoveOptionalEndTags", "RemoveReturns", "AlsoNcode", "Canvas3", "AllReturns", "WasteReturns",
    "RemoveRedundantTags", "RemoveSpace", "AlsoTcode", "RemoveQuotes", "OptimizeJPEGimages",
    "StaticText23", "OptimizePNGimages", "StaticText29", "AddWHAttributesToOpt",
    "AddAltAttributesToOpt", "EncodeEmail", "QualifyURLs", "Canvas2", "AllTabs", "WasteTabs",
    "GroupBox10", "StaticText4", "DateTime", "DateToday", "DateDefined", "DateMonth", "DateDay",
    "DateYear", "FileSize", "StaticText30", "StaticText5", "StaticText6", "RealDateField", "FAQs",
    "StaticText7", "GroupBox7", "GroupBox3", "GroupBox17", "CheckUpdate",
    "RememberCurrentFunction", "AddMissingWHAttributes", "CheckAltAttributes",
    "AddMissingAltAttributes", "Separator2", "Separator1", "Separator3", "LinkCheckingCase",
    "ExternalLinkChecking", "DecodeHexPairs", "AltStringAdded", "WidthHeightAttributesAdded",
    "GroupBox18", "AutoActivateCodeWindow", "GroupBox5", "LiveScroll", "WriteToHistoryLog",
    "CreatorType", "CreatorTypeList", "LabelColor", "LabelColorList", "Canvas1", "GroupBox12",
    "DirectConnect", "PNGcompressionLevel", "GroupBox25", "OptimizeOnlyImages", "StaticText35",
    "CurrentSite4", "GroupBox16", "ShowFilePaths", "AlwaysDropRecursive", "CapDupWebFolderName",
    "ViewPageInBrowser", "GroupBox19", "JPEGquality", "StaticText17", "StaticText19", "ConvertPNG",
    "StaticText20", "StaticText21", "StaticText22", "QualityValue", "GroupBox22",
    "OpenOptimizedFile", "StaticText25", "RemoveCSScomments", "GroupBox6", "FontSize10",
    "FontSize11", "FontSize12", "GroupBox23", "StaticText27", "CompressLow", "CompressHigh",
    "CompressVeryHigh", "GroupBox24", "AnalyticsCode", "StaticText32", "CurrentSite3",
    "putAnalyticsCode", "StaticText34", "BodyTag", "HeadTag"};

TEST_F(PrefsWindowTest, IsBuiltHiddenWithEveryControlAndItsCaption) {
  build();
  EXPECT_FALSE(prefs->isVisible());
  EXPECT_EQ(prefs->windowTitle(), "Preferences");
  auto* tabs = get<QTabWidget>("TabPanel1");
  ASSERT_EQ(tabs->count(), 5);
  const char* tabNames[] = {"Filters", "Rerozovar", "Smart Handling", "Miscellaneous", "Extra"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i), tabNames[i]);
  EXPECT_EQ(tabs->currentIndex(), 0);

  // get() already reports a missing name; the second check adds nothing but the same name to the
  // message. The list has to be extended by hand when a control is added, since the test cannot
  // notice controls that are not in it.
  for (const char* name : kControls) EXPECT_TRUE(get(name)) << name;
  // Check boxes and radio buttons carry their option's caption.
  for (const SettingRow& row : SettingsTable::rows()) {
    // The name is passed with its length, so it need not end in a null character. Rows whose
    // control is not a button, or that have no control, give null here and are skipped; their
    // names are covered by the list above if they stand in it.
    if (auto* b = prefs->findChild<QAbstractButton*>(QString::fromUtf8(row.name.data(), row.name.size()))) {
      EXPECT_EQ(b->text().toStdString(), row.caption) << row.name;
    }
  }
  const std::pair<const char*, const char*> captions[] = {
      {"SavePrefButton", "Save"},
      {"CancelPrefButton", "Cancel"},
      {"DefaultPrefButton", "Set &Defaults for This Tab Panel"},
      {"RemoveItem", " Remove Item(s) from the List"},
      {"ExcludeFileButton", "Select File(s)..."},
      {"OpenOptimizedFile", "Open Web Page..."},
  };
  for (auto [name, caption] : captions) EXPECT_EQ(get<QPushButton>(name)->text(), caption);
  EXPECT_EQ(get<QGroupBox>("GroupBox4")->title(),
            "Files and/or Folders to Exclude from Being Optimized or Checked");
  EXPECT_EQ(box("AlsoNcode")->text(), "Also \\n");
  EXPECT_EQ(get<QRadioButton>("DateTime")->text(), "Date + Time ");

  // Yesterday of 1 January 2010 in the date fields.
  EXPECT_EQ(get<QLineEdit>("DateYear")->text(), "2009");
  EXPECT_EQ(get<QComboBox>("DateMonth")->currentText(), "December");
  EXPECT_EQ(get<QComboBox>("DateDay")->currentText(), "31");
  // Rows count from 0, so day 31 is row 30.
  EXPECT_EQ(get<QComboBox>("DateDay")->currentIndex(), 30);
  EXPECT_FALSE(get("DateYear")->isEnabled()) << "\"Since:\" is not the mode chosen";

  auto* extensions = get<QListWidget>("FileExtensions");
  // 28 extensions fill rows 0 to 27. The counts are asserted and not just expected, because item()
  // returns null beyond the end and the next lines would use it.
  ASSERT_EQ(extensions->count(), 28);
  EXPECT_EQ(extensions->item(0)->text(), ".htm");
  EXPECT_EQ(extensions->item(27)->text(), ".png");
  EXPECT_FALSE(get("RemoveExtension")->isEnabled());
  // Row 8 is the ninth entry, the first one that may be removed. Before any row is chosen the
  // button is disabled.
  extensions->setCurrentRow(8);
  EXPECT_TRUE(get("RemoveExtension")->isEnabled());

  // On Linux no creator code exists: one row.
  ASSERT_EQ(get<QComboBox>("CreatorTypeList")->count(), 1);
  // The leading spaces belong to the item's text; a comparison without them would fail.
  EXPECT_EQ(get<QComboBox>("CreatorTypeList")->itemText(0), "        <No Creator Type>");
  EXPECT_EQ(get<QComboBox>("LabelColorList")->itemText(7), "7 (grey)");
  EXPECT_EQ(get<QLineEdit>("QualityValue")->text(), "70");

  // Its Edit menu holds the program's shared edit items.
  auto* bar = prefs->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "&Edit");
  // The action is looked up by its name and by the menu bar it belongs to. The menu must hold that
  // very object, not a copy with the same caption, so that enabling or triggering it works for
  // both.
  EXPECT_TRUE(bar->actions()[0]->menu()->actions().contains(
      t.actions.action("EditCopy", MenuBarKind::Preferences)));
}

// This test does without build(): the main window makes its own preferences window, and that one,
// not the fixture's prefs, is what the menu item and the buttons open. The fixture's prefs stays
// null here, so get(), box() and showTab() cannot be used.
TEST_F(PrefsWindowTest, TheMainWindowOpensTheOneWindowAndTakesItsFontSize) {
  t.state.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) +
                              "\n[Font Size of Main Window Logs]\n12 Point=true\n";
  t.settings.load(t.state.AppPrefs);
  main = std::make_unique<MainWindow>(t.services);
  main->open();
  EXPECT_EQ(main->controls().LogList->font().pointSize(), 12);
  PrefsWindow& window = main->part<PreferencesPart>()->prefs();
  EXPECT_FALSE(window.isVisible());

  t.actions.action("EditPreferences")->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(t.state.PrefsWindowVisible);
  // The window is closed after each way of opening it. Otherwise the next visibility check would
  // pass on the window left open by the step before.
  window.cancel();
  main->controls().PrefButton->click();
  EXPECT_TRUE(window.isVisible());
  window.cancel();
  main->controls().SinceButton->setEnabled(true);  // as in the "Since:" mode
  main->controls().SinceButton->click();
  // The button beside "Since:" leads to the tab with the date fields, not to the tab that was last
  // in front.
  EXPECT_EQ(window.findChild<QTabWidget*>("TabPanel1")->currentIndex(), SmartHandlingTab);
  window.cancel();
}

TEST_F(PrefsWindowTest, TheYearFieldTakesUpToFourDigitsAsTyped) {
  build();
  showTab(SmartHandlingTab);
  get<QRadioButton>("DateDefined")->click();
  auto* year = get<QLineEdit>("DateYear");
  // The field can be typed into only while "Since:" is the chosen mode; key strokes sent to a
  // disabled field would be lost and the checks below would fail for the wrong reason.
  ASSERT_TRUE(year->isEnabled());
  year->clear();
  // The x is refused and the other characters stay: "2", "20", "20", "200". Then "8" makes "2008"
  // and "9" is dropped as a fifth digit.
  QTest::keyClicks(year, "20x0");
  EXPECT_EQ(year->text(), "200") << "no padding, no letters";
  QTest::keyClicks(year, "89");
  EXPECT_EQ(year->text(), "2008");
  // The setting holds what the field shows as soon as it is typed, before any Save.
  EXPECT_EQ(t.settings.getText("DateYear"), "2008");
}

TEST_F(PrefsWindowTest, CancelPutsBackWhatTheWindowWasShownWithAndSaveStoresIt) {
  // Both values differ from what the window would show without them: 70 is the quality's default,
  // and row 3 does not exist in a list with one row.
  build("[JPEG Image Quality Index]\nJPEGquality=40\n[Finishing]\nCreatorTypeList=3\n");
  EXPECT_EQ(get<QSlider>("JPEGquality")->value(), 40);
  // A creator row this computer does not have: the first row shows.
  EXPECT_EQ(get<QComboBox>("CreatorTypeList")->currentIndex(), 0);
  EXPECT_EQ(get<QLineEdit>("QualityValue")->text(), "40");

  prefs->showPrefs();
  // The box starts checked, so this click switches the option off. The checks that follow show
  // that controls write to the live settings at once; Save only decides whether those values reach
  // the preferences text.
  box("WriteToHistoryLog")->click();
  get<QSlider>("JPEGquality")->setValue(85);
  EXPECT_EQ(get<QLineEdit>("QualityValue")->text(), "85");
  // A TAB in the inserted code is text like any other.
  get<QPlainTextEdit>("AnalyticsCode")->setPlainText("<script>\tx()</script>");
  EXPECT_FALSE(t.settings.getBool("WriteToHistoryLog"));
  EXPECT_TRUE(prefs->hasUnsavedChanges());

  get<QPushButton>("CancelPrefButton")->click();
  EXPECT_FALSE(prefs->isVisible());
  // Control and setting are checked separately, because Cancel has to put back both. Putting back
  // only the settings would leave the box showing a value that is no longer held.
  EXPECT_TRUE(box("WriteToHistoryLog")->isChecked());
  EXPECT_TRUE(t.settings.getBool("WriteToHistoryLog"));
  EXPECT_EQ(t.settings.getInt("JPEGquality"), 40);
  EXPECT_EQ(get<QSlider>("JPEGquality")->value(), 40);
  EXPECT_EQ(get<QPlainTextEdit>("AnalyticsCode")->toPlainText(), "");
  // An option that was never touched must come through Cancel unchanged as well.
  EXPECT_TRUE(box("LiveScroll")->isChecked());

  prefs->showPrefs();
  box("WriteToHistoryLog")->click();
  get<QPushButton>("SavePrefButton")->click();
  EXPECT_FALSE(prefs->isVisible());
  // Some items are stored under the option's caption and others under the control's name, as the
  // next two lines show. Changing a caption here would therefore also change where the stored
  // value is looked for.
  EXPECT_EQ(t.state.AppPrefs.readItem("Finishing", "Write data to the History Log"), "false");
  EXPECT_EQ(t.state.AppPrefs.readItem("JPEG Image Quality Index", "JPEGquality"), "40");
  // The list shows row 0 because it has no row 3, but showing it must not count as a choice. Were
  // the shown row written back, saving some other option would turn the stored 3 into 0.
  EXPECT_EQ(t.state.AppPrefs.readItem("Finishing", "CreatorTypeList"), "3");
  EXPECT_FALSE(prefs->hasUnsavedChanges());
}

TEST_F(PrefsWindowTest, TheCreatorTypeOptionsShowDisabledAndKeepTheirStoredValues) {
  build("[Finishing]\nChange creator type:=true\nCreatorTypeList=3\n");
  prefs->showPrefs();
  const std::string why =
      "Currently disabled because creator codes do not exist on Linux: files here have no "
      "creator type to change.";
  for (const char* name : {"CreatorType", "CreatorTypeList"}) {
    EXPECT_FALSE(get(name)->isEnabled()) << name;
    EXPECT_EQ(get(name)->toolTip().toStdString(), why) << name;
  }
  // Unlike an option locked by another option, this one keeps its check mark while disabled. The
  // stored true therefore survives a Save, as does the 3 of the list.
  EXPECT_TRUE(box("CreatorType")->isChecked());
  get<QPushButton>("SavePrefButton")->click();
  EXPECT_EQ(t.state.AppPrefs.readItem("Finishing", "Change creator type:"), "true");
  EXPECT_EQ(t.state.AppPrefs.readItem("Finishing", "CreatorTypeList"), "3");
}

TEST_F(PrefsWindowTest, ClosingTheWindowIsCancel) {
  build();
  prefs->showPrefs();
  ASSERT_TRUE(t.state.PrefsWindowVisible);
  // Waiting here means that the main window's own controls are disabled while the preferences are
  // shown.
  EXPECT_FALSE(main->controls().SelectButton->isEnabled()) << "the main window waits";
  box("LiveScroll")->click();
  // close() goes through the window's close event, the same way as the title bar's button, and not
  // through cancel() directly. The option clicked before must be given back either way.
  prefs->close();
  EXPECT_FALSE(prefs->isVisible());
  EXPECT_TRUE(t.settings.getBool("LiveScroll"));
  EXPECT_FALSE(t.state.PrefsWindowVisible);

  prefs->showPrefs();
  box("LiveScroll")->click();
  // The key is sent to the window itself, as no field needs to have the focus. It is the third way
  // to leave, after the button and the close event, and must restore the option like them.
  QTest::keyClick(prefs.get(), Qt::Key_Escape);
  EXPECT_FALSE(prefs->isVisible());
  EXPECT_TRUE(t.settings.getBool("LiveScroll"));
}

TEST_F(PrefsWindowTest, SetDefaultsResetsTheTabItsCaptionNames) {
  // Both radio buttons of the pair are stored as items of their own, so choosing 12 means writing
  // true for one and false for the other.
  build("[Font Size of Main Window Logs]\n12 Point=true\n11 Point=false\n"
        "[JPEG Image Quality Index]\nJPEGquality=55\n");
  prefs->showPrefs();
  auto* defaults = get<QPushButton>("DefaultPrefButton");
  // The general caption shows only until a tab is chosen. Filters is the tab in front from the
  // start, yet once the user has moved around and come back it is called by its name too.
  EXPECT_EQ(defaults->text(), "Set &Defaults for This Tab Panel");
  auto* tabs = get<QTabWidget>("TabPanel1");
  for (auto [tab, caption] : {std::pair{ExtraTab, "Set &Defaults for 'Extra'"},
                              {SmartHandlingTab, "Set &Defaults for 'Smart Handling'"},
                              {FiltersTab, "Set &Defaults for 'Filters'"}}) {
    tabs->setCurrentIndex(tab);
    EXPECT_EQ(defaults->text(), caption);
  }
  tabs->setCurrentIndex(ExtraTab);
  // The button acts on the tab in front, so Extra has to be chosen again after the loop, which
  // ended on Filters. The quality goes from 55 back to 70 and the font from 12 to 11.
  defaults->click();
  EXPECT_EQ(get<QSlider>("JPEGquality")->value(), 70);
  EXPECT_TRUE(get<QRadioButton>("FontSize11")->isChecked());
  // Resetting an option has the same effects as clicking it: the main window's font changes
  // without a Save.
  EXPECT_EQ(main->controls().LogList->font().pointSize(), 11);
}

TEST_F(PrefsWindowTest, BasicModeHidesTheAdvancedSettingsHereAndOnTheMainWindow) {
  build();
  main->open();  // the main window takes the mode at its start
  const char* advanced[] = {"GroupBox11", "QualifyURLs", "AddWHAttributesToOpt",
                            "AddAltAttributesToOpt", "AlsoNcode", "AlsoTcode", "GroupBox5",
                            "GroupBox18", "DecodeHexPairs", "ShowFilePaths", "GroupBox22"};
  const MainWindowControls& m = main->controls();
  // isHidden() tells whether the control itself was hidden. isVisible() would not do, because it
  // is false for every control while the window is not shown, as in the first call below.
  auto hidden = [&](bool expected) {
    for (const char* name : advanced) EXPECT_EQ(get(name)->isHidden(), expected) << name;
    EXPECT_EQ(m.doRecursive->isHidden(), expected);
  };
  hidden(true);
  EXPECT_EQ(m.SelectAFolder->text(), "Fo&lder");
  // Not every option beside the advanced ones goes away; this one belongs to the basic settings.
  EXPECT_FALSE(get("EncodeEmail")->isHidden());

  prefs->showPrefs();
  box("ShowAdvancedControls")->click();
  hidden(false);
  // The folder button's caption gains " -" together with the checkbox that shows up beside the
  // change of mode, and loses it again in basic mode.
  EXPECT_EQ(m.SelectAFolder->text(), "Fo&lder -");

  // The mode is an option like the others, so Cancel undoes it, and the controls of both windows
  // have to follow the restored value.
  prefs->cancel();
  hidden(true);
  EXPECT_EQ(m.SelectAFolder->text(), "Fo&lder");
}

TEST_F(PrefsWindowTest, TheExclusionListAddsAsksAndRemoves) {
  platform::TempFolder tmp;
  const std::string web = tmp.path() + "web/";
  ASSERT_TRUE(platform::makeDirectories(web + "images"));
  // The two files differ in what the extensions list says of them: ".htm" is on it, ".psd" is not.
  // Only the second leads to a question.
  ASSERT_TRUE(platform::writeFileAtomic(web + "a.htm", "<p>a</p>"));
  ASSERT_TRUE(platform::writeFileAtomic(web + "photo.psd", "psd"));
  t.state.thisWebFolderPath = web;
  t.state.WebFolderName = "web";
  build();
  prefs->showPrefs();

  // Answers are queued before the click that uses them, since the chooser and the dialog are
  // answered during click(). One chooser returns both files.
  t.files.answer({web + "a.htm", web + "photo.psd"});
  // The button in the Cancel position carries the caption "Add File" here, so this answer adds the
  // file. The count of 2 below depends on it.
  t.dialogs.answer(DialogButton::Cancel);  // "Add File"
  get<QPushButton>("ExcludeFileButton")->click();
  ASSERT_EQ(t.files.requests.size(), 1u);
  EXPECT_EQ(t.files.requests[0].prompt, "Choose one or more files to exclude from being handled.");
  EXPECT_EQ(t.files.requests[0].startFolder, web);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The file \"photo.psd\" has already been excluded because its extension \".psd\" is "
            "not included in the File Extensions List.\nDo you want to add it anyway?");
  auto* items = get<QListWidget>("ExcludedItems");
  ASSERT_EQ(items->count(), 2);
  EXPECT_EQ(items->item(0)->text(), "a.htm");
  EXPECT_EQ(items->item(1)->text(), "photo.psd");
  // The setting keeps the paths relative to the web folder, one to a line, with a line break after
  // the last one too.
  EXPECT_EQ(t.settings.getText("ExcludedFolders"), "a.htm\nphoto.psd\n");

  // The slash at the end marks the picked path as a folder. That entry is shown in bold, so that
  // folders and files can be told apart in one list.
  t.files.answer({web + "images/"});
  get<QPushButton>("ExcludeFolderButton")->click();
  ASSERT_EQ(items->count(), 3);
  EXPECT_TRUE(items->item(2)->font().bold()) << "folders are bold";
  EXPECT_FALSE(items->item(0)->font().bold());

  auto* remove = get<QPushButton>("RemoveItem");
  EXPECT_FALSE(remove->isEnabled());
  // Rows 0 and 2 are chosen, with row 1 between them left alone. Removing row 0 moves the others
  // up, so a loop that went on with the old number 2 would miss its entry; only "photo.psd" may
  // remain.
  items->item(0)->setSelected(true);
  items->item(2)->setSelected(true);
  EXPECT_TRUE(remove->isEnabled());
  remove->click();
  ASSERT_EQ(items->count(), 1);
  EXPECT_EQ(items->item(0)->text(), "photo.psd");
  EXPECT_EQ(t.settings.getText("ExcludedFolders"), "photo.psd\n");
  // The selection went with the removed rows, so the button has to be disabled again although the
  // list is not empty.
  EXPECT_FALSE(remove->isEnabled());
}

TEST_F(PrefsWindowTest, TheExclusionListsHelpTagsSayWhatASelectionDoes) {
  platform::TempFolder tmp;
  const std::string web = tmp.path() + "web/";
  ASSERT_TRUE(platform::makeDirectories(web));
  for (const char* name : {"a.htm", "b.htm"}) ASSERT_TRUE(platform::writeFileAtomic(web + name, "x"));
  t.state.thisWebFolderPath = web;
  t.state.WebFolderName = "web";
  build();
  prefs->showPrefs();
  t.files.answer({web + "a.htm", web + "b.htm"});
  get<QPushButton>("ExcludeFileButton")->click();
  auto* items = get<QListWidget>("ExcludedItems");
  ASSERT_EQ(items->count(), 2);

  const QString remove =
      "Remove selected items from the list. Hold down the Ctrl key for multiple selections.";
  const QString nothingSelected =
      "Currently disabled because no file or folder has been selected in the list.";
  EXPECT_EQ(get("ExcludeFileButton")->toolTip(),
            "To add more than one file, hold down the Ctrl key while selecting.");
  // The tag of a disabled control gives the reason it is disabled. It has to change with each
  // change of selection, in both directions, as the next lines check.
  EXPECT_EQ(get("RemoveItem")->toolTip(), nothingSelected);
  items->item(1)->setSelected(true);
  EXPECT_EQ(get("RemoveItem")->toolTip(), remove);
  items->clearSelection();
  EXPECT_EQ(get("RemoveItem")->toolTip(), nothingSelected);
  // The switch puts them away with every other help tag, and back.
  box("HelpInfo")->click();
  // The selection changes while the tags are switched off. Updating the button for its new state
  // must not bring its tag back.
  items->item(0)->setSelected(true);
  EXPECT_EQ(get("RemoveItem")->toolTip(), "");
  EXPECT_EQ(get("ExcludeFileButton")->toolTip(), "");
  box("HelpInfo")->click();
  // Switching on again works out the tags from the present state. Row 0 is selected by now, so the
  // normal text appears and not the one from before the switch.
  EXPECT_EQ(get("RemoveItem")->toolTip(), remove);
}

TEST_F(PrefsWindowTest, ExcludingFilesOfAWebFolderThatIsGoneShowsNoChooser) {
  platform::TempFolder tmp;
  // The path is set but the folder is never made. The check comes before the chooser: no request
  // is recorded, the user gets the message and the list stays empty.
  t.state.thisWebFolderPath = tmp.path() + "gone/";
  t.state.WebFolderName = "gone";
  build();
  prefs->showPrefs();
  get<QPushButton>("ExcludeFileButton")->click();
  EXPECT_TRUE(t.files.requests.empty());
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Trimora cannot find your web folder. Maybe you have moved it or changed its name or "
            "path?");
  EXPECT_EQ(get<QListWidget>("ExcludedItems")->count(), 0);
}

TEST_F(PrefsWindowTest, AnExtensionIsRemovedOnlyFromTheNinthRowOn) {
  build();
  prefs->showPrefs();
  auto* list = get<QListWidget>("FileExtensions");
  list->setCurrentRow(8);
  get<QPushButton>("RemoveExtension")->click();
  EXPECT_EQ(list->count(), 27);
  // With row 8 taken out, the former row 9 moves up into its place. The selection is not handed on
  // to it, otherwise a second click would remove an extension nobody chose.
  EXPECT_EQ(list->item(8)->text(), ".js");
  EXPECT_FALSE(get("RemoveExtension")->isEnabled());

  // Rows 0 to 7 are the protected ones. Choosing one of them still enables the button; the refusal
  // comes as a message on the click, and the list keeps its 27 rows.
  list->setCurrentRow(3);
  get<QPushButton>("RemoveExtension")->click();
  EXPECT_EQ(t.dialogs.lastMessage(), "You may not remove any of the first eight file extensions.");
  EXPECT_EQ(list->count(), 27);
}

// ---- The locks and the options that act at once.

TEST_F(PrefsWindowTest, ALockedOptionIsDisabledAndOffAndFreedWithItsOldChoice) {
  build();
  prefs->showPrefs();
  // The choice that is not the default is made first, so that the last check can tell a kept
  // choice from one that was reset.
  get<QRadioButton>("WasteReturns")->click();
  // The option starts checked, so this click switches it off and locks the options that depend on
  // it. The second click further down frees them.
  box("RemoveReturns")->click();
  EXPECT_FALSE(box("AlsoNcode")->isChecked());
  EXPECT_FALSE(box("AlsoNcode")->isEnabled());
  EXPECT_FALSE(get("AllReturns")->isEnabled());
  box("RemoveReturns")->click();
  EXPECT_TRUE(box("AlsoNcode")->isEnabled());
  // Freed does not mean switched on: the check box comes back enabled and off, while the radio
  // buttons still show the choice made before the lock.
  EXPECT_FALSE(box("AlsoNcode")->isChecked());
  EXPECT_TRUE(get<QRadioButton>("WasteReturns")->isChecked());
}

TEST_F(PrefsWindowTest, XHTMLLocksTwoOptionsAndGivesBackTheWebFoldersValues) {
  t.state.WebFolderName = "Site1";
  WebFolderOptionsRecord record = WebFolderOptionsRecord::defaults("Site1");
  // A value's place in the record is its number less 2, so 12 is values[10] and 20 is values[18].
  // The two are set to opposite values, so that giving back one fixed state for both options could
  // not pass.
  record.values[12 - 2] = false;  // RemoveOptionalEndTags
  record.values[20 - 2] = true;   // RemoveQuotes
  // The end mark follows each record, the last one included. The text has to be in place before
  // build(), which reads it.
  t.state.pref3Str = record.format() + kRecordEnd;
  build();
  prefs->showPrefs();
  // Checking this option switches both others off, also the one whose record says true. The record
  // is what their values are taken from when the lock goes.
  box("AllCodeXHTML")->click();
  for (const char* name : {"RemoveOptionalEndTags", "RemoveQuotes"}) {
    EXPECT_FALSE(box(name)->isChecked()) << name;
    EXPECT_FALSE(box(name)->isEnabled()) << name;
    EXPECT_EQ(box(name)->toolTip(), "Currently disabled because 'Treat all code as XHTML' has been checked.");
  }
  box("AllCodeXHTML")->click();
  // The values of the record are back: false for the end tags and true for the quotes.
  EXPECT_FALSE(box("RemoveOptionalEndTags")->isChecked());
  EXPECT_TRUE(box("RemoveQuotes")->isChecked());
  EXPECT_TRUE(box("RemoveOptionalEndTags")->isEnabled());
}

TEST_F(PrefsWindowTest, QuestionsComeOnlyFromTheUsersClick) {
  // Both options are stored as on, the state in which loading them could wrongly ask or warn.
  build("[Link Checking Options]\nDecode hexadecimal pairs prefixed with %=true\n"
        "[Starting Up]\nCheck for update of Trimora=true\n");
  EXPECT_EQ(t.dialogs.count(), 0u) << "loading asks nothing";
  showTab(MiscellaneousTab);
  box("DecodeHexPairs")->click();  // off: nothing to ask
  EXPECT_EQ(t.dialogs.count(), 0u);

  t.dialogs.answer(DialogButton::Action);  // "No"
  box("DecodeHexPairs")->click();
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.shown()[0].actionCaption, "No");
  // The answer "No" takes back the click, so the box is off again after having been on for the
  // time of the question.
  EXPECT_FALSE(box("DecodeHexPairs")->isChecked());

  t.dialogs.answer(DialogButton::Action);  // "No": keep the update check
  box("CheckUpdate")->click();
  EXPECT_EQ(t.dialogs.lastMessage(),
            "It is highly recommended to keep updated, to be informed when a newer version is "
            "available.\nAre you sure you want to turn off this feature?");
  // Here the question is about switching off, so "No" puts the check mark back.
  EXPECT_TRUE(box("CheckUpdate")->isChecked());

  // No permanent connection: no update check, and a notice.
  box("DirectConnect")->click();
  // The update check is switched off by the lock and not by a click of the user, so its own
  // question is not asked; the last message is the one about the connection.
  EXPECT_FALSE(box("CheckUpdate")->isChecked());
  EXPECT_FALSE(box("CheckUpdate")->isEnabled());
  EXPECT_EQ(t.dialogs.lastMessage(), "You unchecked this checkbox. Are you sure?");
  // Cancel below changes several options that ask when clicked. Comparing the number of dialogs
  // before and after shows that putting values back goes past the questions.
  const std::size_t shown = t.dialogs.count();

  // Cancel restores both and asks nothing.
  prefs->cancel();
  EXPECT_EQ(t.dialogs.count(), shown);
  EXPECT_TRUE(box("CheckUpdate")->isChecked());
  EXPECT_TRUE(box("DecodeHexPairs")->isChecked());
}

TEST_F(PrefsWindowTest, OptionsThatActAtOnce) {
  build();
  prefs->showPrefs();
  get<QRadioButton>("FontSize12")->click();
  // Log and code field belong to the main window, which takes the size before anything is saved.
  EXPECT_EQ(main->controls().LogList->font().pointSize(), 12);
  EXPECT_EQ(main->controls().CodeField->font().pointSize(), 12);

  get<QRadioButton>("CompressVeryHigh")->click();
  // The radio buttons and the list are two views of one number: very high is level 2, row 2 of the
  // list. Each has to follow the other.
  EXPECT_EQ(t.settings.getInt("PNGcompressionLevel"), 2);
  EXPECT_EQ(get<QComboBox>("PNGcompressionLevel")->currentIndex(), 2);

  box("AddAltAttributesToOpt")->click();
  // With alt attributes to be added, the button offers to edit the code and not just to view it.
  EXPECT_EQ(main->controls().ViewCodeButton->text(), "Edit C&ode");

  prefs->cancel();
  // Cancel has to undo the effects too, not only the values: font 12 goes back to 11, level 2 to 1
  // and the button gets its old caption.
  EXPECT_EQ(main->controls().LogList->font().pointSize(), 11);
  EXPECT_EQ(t.settings.getInt("PNGcompressionLevel"), 1);
  EXPECT_EQ(main->controls().ViewCodeButton->text(), "&View Code");
}

TEST_F(PrefsWindowTest, TheOptimizersAltOptionChecksAndLocksTheTagCheckers) {
  // The tag checker's option is stored as off, so that the check mark found below can only come
  // from the optimizer's option.
  build("[Tag Checking Options]\nAdd them with an empty string=false\n");
  prefs->showPrefs();
  box("AddAltAttributesToOpt")->click();
  // This lock works the other way round from those above: the option is disabled and on, since the
  // optimizer does what it stands for. The field with the added string and its separator become
  // visible with it.
  EXPECT_FALSE(box("AddMissingAltAttributes")->isEnabled());
  EXPECT_TRUE(box("AddMissingAltAttributes")->isChecked());
  EXPECT_FALSE(box("CheckAltAttributes")->isEnabled());
  EXPECT_FALSE(get("AltStringAdded")->isHidden());
  EXPECT_FALSE(get("Separator3")->isHidden());

  box("AddAltAttributesToOpt")->click();
  // The option is looked at only after waiting events have been handled, so the test does not
  // depend on whether the lock goes during the click or just after it.
  settle();
  EXPECT_TRUE(box("AddMissingAltAttributes")->isEnabled());
  EXPECT_TRUE(get("AltStringAdded")->isHidden());
  // Switching the optimizer's option off leaves the tag checker's as it is.
  EXPECT_TRUE(t.settings.getBool("AddMissingAltAttributes"));
}

TEST_F(PrefsWindowTest, AWebFolderThatAddsAltAttributesLocksTheTagCheckersFromTheStart) {
  t.state.WebFolderName = "site";
  WebFolderOptionsRecord record = WebFolderOptionsRecord::defaults("site");
  // Number 16 less 2 is values[14], by the same count as in the XHTML test.
  record.values[16 - 2] = true;  // AddAltAttributesToOpt
  t.state.pref3Str = record.format() + kRecordEnd;
  build();
  EXPECT_FALSE(box("AddMissingAltAttributes")->isEnabled());
  EXPECT_FALSE(get("AltStringAdded")->isHidden());

  // Under another function the window frees them when it is shown.
  t.state.FunctionIndex = 1;
  prefs->showPrefs();
  settle();
  EXPECT_TRUE(box("AddMissingAltAttributes")->isEnabled());
  EXPECT_TRUE(get("AltStringAdded")->isHidden());
}

// Two web folders, "plain" and "alt", whose record adds alt attributes.
static void twoWebFolders(AppState& state) {
  // The record starts from the defaults and differs from that of "plain" in one value only, so
  // whatever changes between the two web folders comes from this option.
  WebFolderOptionsRecord alt = WebFolderOptionsRecord::defaults("alt");
  alt.values[16 - 2] = true;  // AddAltAttributesToOpt
  state.pref3Str = WebFolderOptionsRecord::defaults("plain").format() + kRecordEnd +
                   alt.format() + kRecordEnd;
  state.FunctionIndex = 1;  // under the tag checker its option stays free
}
// Stored as off, so that a test can tell whether the window has checked the option by itself.
constexpr const char* kAltUnchecked = "[Tag Checking Options]\nAdd them with an empty string=false\n";

// Started on the web folder whose record adds them: the values as stored.
TEST_F(PrefsWindowTest, AtStartUpTheRecordThatAddsAltAttributesLeavesTheTagCheckersAsStored) {
  twoWebFolders(t.state);
  t.state.WebFolderName = "alt";
  build(kAltUnchecked);
  // Both values are as stored. Loading the record sets the optimizer's option without counting as
  // switching it on, so the tag checker's option is not checked along with it.
  EXPECT_TRUE(t.settings.getBool("AddAltAttributesToOpt"));
  EXPECT_FALSE(t.settings.getBool("AddMissingAltAttributes"));
  prefs->showPrefs();
  // Showing the window and handling what it queued must not check the option late either.
  settle();
  EXPECT_TRUE(box("AddAltAttributesToOpt")->isChecked());
  EXPECT_FALSE(box("AddMissingAltAttributes")->isChecked());
}

// The optimizer's alt option switched on checks the tag checker's, whether
// a click or a web folder's record switched it on; Cancel gives both back.
TEST_F(PrefsWindowTest, ARecordThatAddsAltAttributesChecksTheTagCheckersAsAClickDoes) {
  twoWebFolders(t.state);
  t.state.WebFolderName = "plain";
  build(kAltUnchecked);
  EXPECT_FALSE(box("AddMissingAltAttributes")->isChecked());
  // The state has to name the new web folder first; webFolderChanged() then takes over the record
  // found under that name. The optimizer's option goes from off to on, and that change is what
  // checks the tag checker's option.
  t.state.WebFolderName = "alt";
  prefs->webFolderChanged();
  EXPECT_TRUE(box("AddAltAttributesToOpt")->isChecked());
  EXPECT_TRUE(box("AddMissingAltAttributes")->isChecked());

  // Unchecked by hand, it stays so while the record leaves the optimizer's option as it was.
  prefs->showPrefs();
  settle();
  // The save makes the unchecked state the stored one. The second webFolderChanged() finds the
  // optimizer's option on already, so nothing is switched on and the user's choice stands.
  box("AddMissingAltAttributes")->click();
  prefs->save();
  prefs->webFolderChanged();
  prefs->showPrefs();
  settle();
  EXPECT_FALSE(box("AddMissingAltAttributes")->isChecked());

  // The first click switches the optimizer's option off, the second on again. That change checks
  // the other option, although the record has said the same all along.
  box("AddAltAttributesToOpt")->click();
  box("AddAltAttributesToOpt")->click();
  EXPECT_TRUE(box("AddMissingAltAttributes")->isChecked());
  // Cancel returns to the saved pair, on and off. Putting back the optimizer's option must not
  // count as switching it on, or the other one would be checked again.
  prefs->cancel();
  EXPECT_TRUE(box("AddAltAttributesToOpt")->isChecked());
  EXPECT_FALSE(box("AddMissingAltAttributes")->isChecked());

  // Opening the window on a web folder whose record differs from the values held.
  t.settings.set("AddAltAttributesToOpt", false);
  t.settings.set("AddMissingAltAttributes", false);
  prefs->showPrefs();
  settle();
  EXPECT_TRUE(box("AddAltAttributesToOpt")->isChecked());
  EXPECT_TRUE(box("AddMissingAltAttributes")->isChecked());
  prefs->cancel();
}

// A run that moves on to a web folder whose record adds alt attributes
// takes the tag checker's option as the user left it.
TEST(WebFolderRunCopies, ARunsCopyKeepsTheTagCheckersAltOption) {
  WebFolderOptionsRecord alt = WebFolderOptionsRecord::defaults("alt");
  alt.values[16 - 2] = true;  // AddAltAttributesToOpt
  Settings s = Settings::defaults();
  s.set("AddMissingAltAttributes", false);
  // No window takes part here. Applying a record changes the optimizer's option alone; checking
  // the tag checker's option along with it is the window's doing, so a run keeps the false set
  // above.
  applyWebFolderRecords(s, "alt", "", alt.format() + kRecordEnd);
  EXPECT_TRUE(s.getBool("AddAltAttributesToOpt"));
  EXPECT_FALSE(s.getBool("AddMissingAltAttributes"));
}

TEST_F(PrefsWindowTest, TheDuplicateTakesCapitalsAndBackAndNeverReplacesAFolder) {
  platform::TempFolder out;
  ASSERT_EQ(::mkdir((out.path() + "Site1").c_str(), 0755), 0);
  t.state.RerozovarOutputPath = out.path();
  t.state.WebFolderName = "Site1";
  build();
  prefs->showPrefs();
  box("CapDupWebFolderName")->click();
  // Both names are looked at each time: the new one must be there and the old one gone, which
  // tells renaming from copying. This needs a file system that keeps "Site1" and "SITE1" apart.
  EXPECT_TRUE(platform::isDirectory(out.path() + "SITE1"));
  EXPECT_FALSE(platform::exists(out.path() + "Site1"));
  box("CapDupWebFolderName")->click();
  EXPECT_TRUE(platform::isDirectory(out.path() + "Site1"));
  EXPECT_FALSE(platform::exists(out.path() + "SITE1"));
  EXPECT_EQ(t.dialogs.count(), 0u);

  // Now both names exist. The one in capitals holds a file, so the test can see that neither
  // folder was replaced or merged into the other.
  ASSERT_EQ(::mkdir((out.path() + "SITE1").c_str(), 0755), 0);
  ASSERT_TRUE(platform::writeFileAtomic(out.path() + "SITE1/keep.html", "x"));
  box("CapDupWebFolderName")->click();
  EXPECT_TRUE(platform::isDirectory(out.path() + "Site1"));
  EXPECT_TRUE(platform::exists(out.path() + "SITE1/keep.html"));
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The duplicate web folder \"Site1\" could not be renamed \"SITE1\": a folder of that "
            "name exists already.");

  // While a job runs the folder is not touched.
  ASSERT_TRUE(t.jobs.start({.name = "duplicate"}));
  // With the folder in capitals gone, nothing but the running job stands in the way of renaming.
  platform::removeTree(out.path() + "SITE1");
  box("CapDupWebFolderName")->click();
  // Two clicks leave the box as it was, on, while the folder is still "Site1". The name is thus
  // behind the box when the job ends.
  box("CapDupWebFolderName")->click();
  EXPECT_TRUE(platform::isDirectory(out.path() + "Site1"));
  EXPECT_EQ(t.dialogs.lastMessage(), "The duplicate web folder cannot be renamed while Trimora is busy.");
  // Ending the job is what brings on the renaming that was put off; no further click is needed.
  t.jobs.finishNext();

  // The name follows the box once the job has ended, as the notice says.
  EXPECT_TRUE(platform::isDirectory(out.path() + "SITE1"));
  EXPECT_FALSE(platform::exists(out.path() + "Site1"));
  ASSERT_TRUE(t.jobs.start({.name = "duplicate"}));
  // The same the other way round: the box is switched off during the job, the folder keeps its
  // capitals until the end and then gets its own name back.
  box("CapDupWebFolderName")->click();
  EXPECT_TRUE(platform::isDirectory(out.path() + "SITE1"));
  t.jobs.finishNext();
  EXPECT_TRUE(platform::isDirectory(out.path() + "Site1"));
  EXPECT_FALSE(platform::exists(out.path() + "SITE1"));
}

// With the output folder gone the box does not stay silent: the user is
// told and asked for the folder, as before every use of it.
TEST_F(PrefsWindowTest, TheCapitalsBoxAsksForAMissingOutputFolder) {
  platform::TempFolder home;
  // Both variables point into the temporary folder, so that the output folder made in place of the
  // missing one does not end up in the home of whoever runs the tests.
  testing::ScopedEnv homeVar("HOME", home.path());
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.path() + ".config");
  t.state.RerozovarOutputPath = home.path() + "gone/Rerozovar Output/";
  t.state.WebFolderName = "Site1";
  build();
  prefs->showPrefs(ExtraTab);
  t.files.answer({});  // the folder chooser cancelled: a new output folder is made
  box("CapDupWebFolderName")->click();
  // At least one and not exactly one: more dialogs may follow the first. The notice about the
  // missing folder has to come first, so front() is looked at and not the last message.
  ASSERT_GE(t.dialogs.count(), 1u);
  // rfind with position 0 can match only at the very start, so this asks whether the message
  // begins with the sentence; what comes after it is left open.
  EXPECT_EQ(t.dialogs.shown().front().message.rfind("Could not find the Rerozovar Output folder.", 0), 0u)
      << t.dialogs.shown().front().message;
}

TEST_F(PrefsWindowTest, HelpTagsFollowTheSwitchAndTheControlsState) {
  t.state.WebFolderName = "site";
  build();
  prefs->showPrefs();
  EXPECT_EQ(get("CaseSensitive")->toolTip(),
            "Specify whether or not the Excluded Items field is case sensitive.");
  // Switches the option off, which disables the choice between all and wasted returns. Its tag
  // then gives the reason.
  box("RemoveReturns")->click();
  EXPECT_EQ(get("AllReturns")->toolTip(),
            "Currently disabled because the Remove Returns checkbox has not been checked.");
  EXPECT_EQ(get("RemoveItem")->toolTip(),
            "Currently disabled because no file or folder has been selected in the list.");

  box("HelpInfo")->click();
  // The whole table is gone through, so a newly added tag is covered without a change here. Each
  // control in it must exist under its name, and data() is used as a C string, so the names have
  // to end in a null character.
  for (const PrefsHelpTag& tag : prefsHelpTags())
    EXPECT_EQ(get(tag.control.data())->toolTip(), "") << tag.control;
  prefs->save();
  // The switch itself is saved like an option, so the tags stay away the next time.
  EXPECT_EQ(t.state.AppPrefs.readItem("Dialog Preferences", "HelpTags"), "false");

  prefs->showPrefs();
  box("HelpInfo")->click();
  EXPECT_EQ(get("AllReturns")->toolTip(),
            "Currently disabled because the Remove Returns checkbox has not been checked.");
  // With the option on again the choice is enabled, and the tag changes from the reason to the
  // normal description.
  box("RemoveReturns")->click();
  EXPECT_EQ(get("AllReturns")->toolTip(),
            "Remove all returns, resulting in maximum savings and making your code very difficult "
            "to be read by humans.");
}

// Whether the output folder can carry labels is asked again when the window
// shows and when the folder moves; the label list says what a label is.
TEST_F(PrefsWindowTest, LabelSupportFollowsTheOutputFolder) {
  platform::TempFolder tmp;
  // Support for labels depends on the file system under the temporary folder, so the test can only
  // be run where that has it.
  if (!platform::labelSupported(tmp.path())) GTEST_SKIP() << "no user attributes on " << tmp.path();
  const std::string later = tmp.path() + "Rerozovar Output/";
  t.state.RerozovarOutputPath = later;  // not made yet: no labels there
  build("[Finishing]\nApply color label:=true\n");
  // The main window's own preferences window is used, because stateChanged() further down is
  // called on the main window. The lookups go through it directly, since get() would search the
  // fixture's prefs.
  PrefsWindow& shown = main->part<PreferencesPart>()->prefs();
  auto* label = shown.findChild<QCheckBox*>("LabelColor");
  auto* list = shown.findChild<QWidget*>("LabelColorList");
  shown.showPrefs();
  EXPECT_FALSE(label->isEnabled());
  EXPECT_EQ(label->toolTip(), "Currently disabled because the file system of the Rerozovar Output "
                              "folder does not support labels.");
  shown.cancel();

  ASSERT_TRUE(platform::makeDirectories(later));
  // The folder was made while the window was closed. Without asking anew on showing, the answer
  // from the first time would keep the option disabled.
  shown.showPrefs();
  EXPECT_TRUE(label->isEnabled());
  // The stored choice is still there after the time in which labels were not possible.
  EXPECT_TRUE(label->isChecked());
  EXPECT_EQ(list->toolTip(),
            "Select a blank or a color label for your processed web pages and images. A label is a "
            "tag kept in the file's extended attributes, which some file managers show and others "
            "do not.");
  EXPECT_EQ(label->toolTip(),
            "Attach a color label to your processed web pages and images. If a file manager that "
            "shows labels does not show the new one, open the folder again or restart the file "
            "manager.");

  // The folder moves while the window shows.
  t.state.RerozovarOutputPath = tmp.path() + "elsewhere/Rerozovar Output/";
  // Changing the path alone tells the window nothing; stateChanged() has to be called after it.
  // The path is changed back below to see that the option is freed in the same way.
  main->stateChanged();
  EXPECT_FALSE(label->isEnabled());
  t.state.RerozovarOutputPath = later;
  main->stateChanged();
  EXPECT_TRUE(label->isEnabled());
}

TEST_F(PrefsWindowTest, RestoringReturnsWritesThePageAndTellsHowFarItWent) {
  platform::TempFolder tmp;
  const std::string out = tmp.path() + "Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(out + "site"));
  ASSERT_TRUE(platform::makeDirectories(tmp.path() + "site"));
  const std::string page = out + "site/index.html";
  // All the markup stands on one line that ends in "\r\n". The page has to be rewritten with that
  // same kind of line end.
  ASSERT_TRUE(platform::writeFileAtomic(page, "<table><tr><td>x</td></tr></table>\r\n"));
  t.state.RerozovarOutputPath = out;
  t.state.WebFolderName = "site";
  build();
  showTab(ExtraTab);

  t.files.answer({page});
  get<QPushButton>("OpenOptimizedFile")->click();
  EXPECT_EQ(t.files.requests.back().prompt, "Choose an optimized web page:");
  EXPECT_EQ(t.files.requests.back().startFolder, out + "site/");
  std::string text;
  ASSERT_TRUE(platform::readFile(page, text));
  // Each tag that was split off gets a line of its own, with one tab for each level: none for the
  // table, one for the row, two for the cell. The cell stays on one line and the final line end is
  // not doubled.
  EXPECT_EQ(text, "<table>\r\n\t<tr>\r\n\t\t<td>x</td>\r\n\t</tr>\r\n</table>\r\n");
  EXPECT_EQ(t.dialogs.lastMessage(), "Most carriage returns could be restored.");

  // A page of the web folder itself is written only when the user says so.
  const std::string original = tmp.path() + "site/index.html";
  // This short text would be changed by the tool, into "<div>\n<div>", so finding it unchanged
  // proves that nothing was written.
  ASSERT_TRUE(platform::writeFileAtomic(original, "<div><div>"));
  t.files.answer({original});
  t.dialogs.answer(DialogButton::Action);  // "Cancel"
  get<QPushButton>("OpenOptimizedFile")->click();
  ASSERT_TRUE(platform::readFile(original, text));
  EXPECT_EQ(text, "<div><div>");

  // A file that is no web page is left as it was.
  const std::string image = out + "site/logo.png";
  // The file has the content of a page but the name of an image. It is refused for its extension,
  // not for what is in it.
  ASSERT_TRUE(platform::writeFileAtomic(image, "<div><div>"));
  t.files.answer({image});
  get<QPushButton>("OpenOptimizedFile")->click();
  ASSERT_TRUE(platform::readFile(image, text));
  EXPECT_EQ(text, "<div><div>");
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Returns are only restored in web pages: \"logo.png\" was left as it was.");
}

// The chooser offers every page the tool restores, in any letter case and
// of any extension on the list, and no other file.
TEST_F(PrefsWindowTest, TheRestoringChooserOffersThePagesTheToolTakesAndNoOther) {
  // For each file the test compares two things: whether the chooser would offer it and whether the
  // tool really changes it. Both have to follow the same rule, or the user could pick a file that
  // is refused or miss one that would be taken.
  platform::TempFolder tmp;
  const std::string dup = tmp.path() + "Rerozovar Output/site/";
  ASSERT_TRUE(platform::makeDirectories(dup));
  t.state.RerozovarOutputPath = tmp.path() + "Rerozovar Output/";
  t.state.WebFolderName = "site";
  build();
  showTab(ExtraTab);
  const char* const files[] = {"index.html", "Index.Html", "page.php5", "default.aspx",
                               "style.CSS",  "logo.png",   "photo.JPG", "notes.txt",
                               "README",     "page.htm.bak"};
  for (const char* f : files) ASSERT_TRUE(platform::writeFileAtomic(dup + f, "<div><div>"));
  int taken = 0;
  for (const char* f : files) {
    SCOPED_TRACE(f);
    t.files.answer({dup + f});
    get<QPushButton>("OpenOptimizedFile")->click();
    const PickRequest request = t.files.requests.back();
    // A single filter is expected, so there is no second choice that would show the other files.
    ASSERT_EQ(request.nameFilters.size(), 1u);
    std::string text;
    ASSERT_TRUE(platform::readFile(dup + f, text));
    // Each file starts with a text that the tool always changes when it takes it, so any
    // difference means that it was taken.
    const bool took = text != "<div><div>";
    EXPECT_EQ(offers(request, f), took);
    taken += took;
  }
  // Without the fixed number the loop would also pass if nothing were offered and nothing taken.
  // The five are the first four files and "style.CSS"; "page.htm.bak" is out because its last
  // extension counts.
  EXPECT_EQ(taken, 5);  // the pages, the style sheet among them
}

TEST_F(PrefsWindowTest, RestoringReturnsNeverWritesOverALockedPageNorReplacesALink) {
  platform::TempFolder tmp;
  const std::string out = tmp.path() + "Rerozovar Output/";
  const std::string dup = out + "SITE/";
  ASSERT_TRUE(platform::makeDirectories(dup + "sub"));
  ASSERT_TRUE(platform::makeDirectories(tmp.path() + "site"));
  t.state.RerozovarOutputPath = out;
  t.state.WebFolderName = "site";
  build();
  // Set after build(), so the window has to read the option at the time of the click. The folder
  // was made in capitals from the start, so no renaming is involved.
  t.settings.set("CapDupWebFolderName", true);
  showTab(ExtraTab);
  const std::string before = "<div><div>";
  // Picks the page, runs the tool and gives back what the page then holds. EXPECT is used because
  // ASSERT returns without a value, which a function that returns a string does not allow.
  const auto restore = [&](const std::string& page) {
    t.files.answer({page});
    get<QPushButton>("OpenOptimizedFile")->click();
    std::string text;
    EXPECT_TRUE(platform::readFile(page, text));
    return text;
  };

  // The duplicate in capitals is where the dialog starts. A locked page
  // (no owner write bit, whoever runs the program) stays as it is.
  const std::string locked = dup + "locked.html";
  ASSERT_TRUE(platform::writeFileAtomic(locked, before));
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  EXPECT_EQ(restore(locked), before);
  EXPECT_EQ(t.files.requests.back().startFolder, dup);
  EXPECT_EQ(t.dialogs.lastMessage(), "An unexpected error occurred while trying to restore carriage returns.");
  struct stat st;
  // The permissions are looked at as well: unlocking the page for writing and leaving it so, or
  // replacing it by a new file, would show here.
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // A link: the page it leads to gets the returns, the link stays a link.
  const std::string target = dup + "sub/page.html";
  ASSERT_TRUE(platform::writeFileAtomic(target, before));
  ASSERT_EQ(::symlink(target.c_str(), (dup + "link.html").c_str()), 0);
  // The text is read through the link, so it shows that the target was written. A page with no
  // line end of its own gets "\n".
  EXPECT_EQ(restore(dup + "link.html"), "<div>\n<div>");
  EXPECT_EQ(t.dialogs.lastMessage(), "Only few carriage returns could be restored.");
  // lstat looks at the link itself where stat would follow it. A page written by putting a new
  // file in place of the link would be found here as a plain file.
  ASSERT_EQ(::lstat((dup + "link.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A link of the duplicate into the web folder is a page outside the
  // output folder: asked about first.
  const std::string web = tmp.path() + "site/index.html";
  ASSERT_TRUE(platform::writeFileAtomic(web, before));
  ASSERT_EQ(::symlink(web.c_str(), (dup + "index.html").c_str()), 0);
  t.dialogs.answer(DialogButton::Action);  // "Cancel"
  // The link stands inside the output folder, yet the place it leads to decides. The answer
  // "Cancel" leaves the page in the web folder untouched.
  EXPECT_EQ(restore(dup + "index.html"), before);
  EXPECT_NE(t.dialogs.lastMessage().find("is not in the Rerozovar Output folder"), std::string::npos);
}

}  // namespace
}  // namespace trimora::ui
