/*
 * Describes the program's options as constant rows, giving for each its kind, its place of
 * storage, its default and, where needed, older storage places, limits or a radio group. Small
 * constexpr builders fill in what rows of one sort share. At the first lookup an index over the
 * rows is built, by name, by radio group and by record field, and the lookup functions answer from
 * it. Settings walks the rows for defaults and loading, and follows a separate list of names for
 * saving. Pointers and spans handed out refer to static data and stay valid while the program
 * runs.
 */
#include "settings/SettingsTable.h"

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace trimora {
namespace {

using K = SettingKind;
using S = SettingStorage;
using P = Polarity;

// The default has to agree with how Settings::load reads an absent value. An empty text is not
// "false", so an OnUnlessFalse option reads as on and gets 1 here; it is not "true" either, so an
// OnlyIfTrue option reads as off and gets 0.
constexpr long long onFor(P p) { return p == P::OnUnlessFalse ? 1 : 0; }

// A check box or radio button stored under its group box and caption.
constexpr SettingRow global(std::string_view name, int tab, std::string_view groupBox,
                            std::string_view section, std::string_view caption, P polarity,
                            std::span<const PrefKey> fallbacks = {},
                            std::string_view radioGroup = {}) {
  // No key is given because the caption serves as the key in the preferences text. Rewording a
  // caption therefore moves the option to a new place, and the old wording has to be added to its
  // fallbacks or the user's stored value is no longer found. Designated initializers must keep the
  // order in which SettingRow declares its members.
  return {.name = name, .kind = K::Bool, .storage = S::Global, .tab = tab,
          .groupBox = groupBox, .section = section, .caption = caption,
          .polarity = polarity, .defaultNumber = onFor(polarity), .fallbacks = fallbacks,
          .radioGroup = radioGroup};
}

// A check box or radio button kept in a field of a per-web-folder record.
constexpr SettingRow record(std::string_view name, S storage, int field, int tab,
                            std::string_view groupBox, std::string_view caption, P polarity,
                            std::string_view radioGroup = {}) {
  // No section or key is set, as the value lives in a numbered field of the web folder's record.
  // The field number has to be unique within its record: the index keeps one row per field, and a
  // second row with the same number would replace the first.
  return {.name = name, .kind = K::Bool, .storage = storage, .tab = tab, .groupBox = groupBox,
          .caption = caption, .polarity = polarity, .defaultNumber = onFor(polarity),
          .recordField = field, .radioGroup = radioGroup};
}

// A row made here also joins Settings::SetDefaultOptions(), which resets whatever has
// OptionsRecord storage, so it cannot carry over from one web folder to the next.
constexpr SettingRow options(std::string_view name, int field, std::string_view caption,
                             P polarity, std::string_view radioGroup = {}) {
  return record(name, S::OptionsRecord, field, 2, "GroupBox1", caption, polarity, radioGroup);
}

// A control that is never stored.
constexpr SettingRow transient(std::string_view name, K kind, int tab, std::string_view groupBox,
                               std::string_view caption, long long number,
                               std::string_view text = {}, std::string_view radioGroup = {},
                               std::span<const std::string_view> rows = {}) {
  // Settings::load() skips rows with NotStored, so these keep the default or whatever was set
  // during the run. The number is the default of a Bool, Int or Choice row (for a Choice, the
  // index of its row); a Text or Date row takes its default from the text instead.
  return {.name = name, .kind = kind, .storage = S::NotStored, .tab = tab, .groupBox = groupBox,
          .caption = caption, .defaultNumber = number, .defaultText = text,
          .radioGroup = radioGroup, .rows = rows};
}

// These names are section names in the preferences text as well as labels, so changing one cuts
// off the values already stored under it unless the old name becomes a fallback.
constexpr std::string_view kSpecialHandling = "Special Handling";
constexpr std::string_view kStartingUp = "Starting Up";
constexpr std::string_view kTagChecking = "Tag Checking Options";
constexpr std::string_view kLinkChecking = "Link Checking Options";
constexpr std::string_view kFinishing = "Finishing";
constexpr std::string_view kVarious = "Various Options";
constexpr std::string_view kJPEG = "JPEG Image Quality Index";
constexpr std::string_view kFontSize = "Font Size of Main Window Logs";
constexpr std::string_view kPNGLevel = "PNG Compression Level";

constexpr std::string_view kNotCopyCaption = "Do not copy and/or handle hidden files";
constexpr std::string_view kOlderNotCopyKey = "Do not copy hidden files to duplicate web folder";
// Fallbacks are tried in order after the row's own place, and the first value that is not empty
// ends the search. Here the present caption is looked up first, then the older key in the same
// section, then the older key in the older section. A "false" found in the second place is final,
// even if the third holds "true".
constexpr PrefKey kNotCopyFallbacks[] = {{kSpecialHandling, kOlderNotCopyKey},
                                         {"Blocking Hidden Files", kOlderNotCopyKey}};
// The section is unchanged and only the wording of the key differs, so this finds a value stored
// under the longer caption.
constexpr PrefKey kConsiderCaseFallbacks[] = {
    {kSpecialHandling, "Update/Synchronize duplicate web folder case sensitive"}};

// The two captions are named constants because the row and its fallback must use the identical
// key; only the section differs between the two places.
constexpr std::string_view kAddWHCaption = "Add missing image width and height attributes";
constexpr std::string_view kCheckAltCaption = "Check for missing alt attributes";
constexpr PrefKey kAddWHFallbacks[] = {{"Tag and Link Checking Options", kAddWHCaption}};
constexpr PrefKey kCheckAltFallbacks[] = {{"Tag and Link Checking Options", kCheckAltCaption}};
// Saving writes to the row's own section, never to a fallback. After the first save the own key
// holds a value, and the older entry, though still there, is no longer consulted.
constexpr PrefKey kLinkCaseFallbacks[] = {{kTagChecking, "Case sensitive"}};
// Three spellings of one caption under the same section. They differ only in the dots and the
// quotation marks, but each is a separate key.
constexpr PrefKey kExternalFallbacks[] = {
    {kLinkChecking, "Also check external links that start with http"},
    {kLinkChecking, "Also check external links that start with http..."},
    {kLinkChecking, "Also check external links that start with \"http\""}};

// The colon and the bracketed words belong to the key, so they have to stay exactly as written.
constexpr PrefKey kCreatorFallbacks[] = {{kFinishing, "Change creator type: (only html files)"}};
constexpr PrefKey kLabelFallbacks[] = {{kFinishing, "Apply label color:"}};

constexpr std::string_view kShowPathsCaption = "Show file paths when processing files";
constexpr std::string_view kCapDupCaption = "Capitalize current duplicate web folder name";
// The key keeps the older program's wording; the caption speaks of this system.
constexpr std::string_view kViewPageKey = "View web page in Safari";
// For these three options the key stayed the same and the section changed, so each fallback pairs
// the shared key constant with the earlier section.
constexpr PrefKey kShowPathsFallbacks[] = {{"File Paths", kShowPathsCaption}};
constexpr PrefKey kCapDupFallbacks[] = {{"Duplicate Web Folder Name", kCapDupCaption}};
constexpr PrefKey kViewPageFallbacks[] = {{kFinishing, kViewPageKey}};

// The strings are lookup keys and must be kept to the letter, brackets included. The search stops
// at the first text that is not empty, whether or not it is a usable number: with "abc" or 30 in
// the newest place, load() takes the default quality and does not go on to these older sections,
// since 30 lies below the row's minimum of 40.
constexpr PrefKey kJPEGFallbacks[] = {{"JPEG Image Quality (also for mask-free PNGs)", "JPEGquality"},
                                      {"JPEG Image Quality", "JPEGquality"},
                                      {"JPEG Image Quality Index)", "JPEGquality"}};
constexpr std::string_view kConvertCaption =
    "Convert PNGs without masks or with a useless mask to JPEGs";
// The first two entries carry the current caption under older sections; the last carries an older
// caption under the current section.
constexpr PrefKey kConvertFallbacks[] = {
    {"JPEG Image Quality", kConvertCaption},
    {"JPEG Image Quality (also for mask-free PNGs)", kConvertCaption},
    {kJPEG, "Convert PNGs without masks to JPEGs"}};

constexpr std::string_view kOlderFontSection = "Font Size of Lists, Logs and Manual";
// Each size has its own stored word, so a file can leave several buttons on or none. Loading
// resolves this through setRadio(), where a later row that reads as on switches the earlier ones
// off, and through the group's default button when none is on.
constexpr PrefKey kFont10Fallbacks[] = {{kOlderFontSection, "10 Point"}};
constexpr PrefKey kFont11Fallbacks[] = {{kOlderFontSection, "11 Point"}};
constexpr PrefKey kFont12Fallbacks[] = {{kOlderFontSection, "12 Point"}};

// The list has a single row, yet load() keeps any stored index from 0 upwards for CreatorTypeList.
// Code that shows the selected row must therefore expect an index beyond the end, for instance 5.
constexpr std::string_view kCreatorRows[] = {SettingsTable::kNoCreatorRow};
// The position in this list is what gets stored, and the number in each text equals that position.
// Inserting or reordering rows would change the meaning of stored choices. An index outside 0 to
// 7, such as 9, loads as 0.
constexpr std::string_view kLabelRows[] = {"0 (blank)",  "1 (orange)", "2 (red)",   "3 (yellow)",
                                           "4 (blue)",   "5 (purple)", "6 (green)", "7 (grey)"};
// The index is one less than the level shown: CompressLow gives 0 and "1", CompressHigh 1 and "2",
// CompressVeryHigh 2 and "3". The row's default index 1 matches CompressHigh, which is the button
// that is on by default.
constexpr std::string_view kLevelRows[] = {"1", "2", "3"};
// A choice holds the zero-based index, so January is 0 and the month number is the index plus one.
constexpr std::string_view kMonthRows[] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
// Index 0 is day 1, which is what save() selects when it repairs the year. The list has 31 rows
// whatever month is chosen, so the index alone does not guarantee that the date exists.
constexpr std::string_view kDayRows[] = {"  1", "  2", "  3", "  4", "  5", "  6", "  7", "  8",
                                         "  9", "10",  "11",  "12",  "13",  "14",  "15",  "16",
                                         "17",  "18",  "19",  "20",  "21",  "22",  "23",  "24",
                                         "25",  "26",  "27",  "28",  "29",  "30",  "31"};

// Entries are in lower case and start with the dot. When the preferences hold an extension list,
// load() sets that list in place of the current one and does not add to it.
constexpr std::string_view kExtensions[] = {
    ".htm", ".html", ".shtm", ".shtml", ".spm", ".spml", ".stm", ".stml", ".php", ".js",
    ".jsp", ".asp",  ".vbs",  ".las",   ".lasso", ".cfm", ".cfml", ".cfc", ".csp", ".css",
    ".xml", ".tpl",  ".jpg",  ".jpeg",  ".jpe", ".jfif", ".jif", ".png"};

// The window's options in control order.
constexpr SettingRow kRows[] = {
    // Below the tab panel.
    {.name = "HelpInfo", .kind = K::Bool, .storage = S::OwnKey, .tab = 0,
     .section = "Dialog Preferences", .key = "HelpTags", .caption = "Enable Help Tags",
     .polarity = P::OnUnlessFalse, .defaultNumber = 1},
    {.name = "ShowAdvancedControls", .kind = K::Bool, .storage = S::OwnKey, .tab = 0,
     .section = "General Preferences", .key = "ShowAdvancedPrefs",
     .caption = "Show Advanced Settings", .polarity = P::OnlyIfTrue, .defaultNumber = 0},

    // Filters.
    {.name = "FileExtensions", .kind = K::List, .storage = S::ExtensionList, .tab = 1,
     .groupBox = "GroupBox2", .section = SettingsTable::kExtensionSection,
     .key = SettingsTable::kExtensionKey},
    {.name = "ExcludedFolders", .kind = K::Text, .storage = S::SettingsRecord, .tab = 1,
     .groupBox = "GroupBox4", .recordField = 2},
    record("CaseSensitive", S::SettingsRecord, 3, 1, "GroupBox4", "Case sensitive",
           P::OnUnlessFalse),
    record("NestedFolders", S::SettingsRecord, 5, 1, "GroupBox4", "Support nested folders",
           P::OnUnlessFalse),
    record("ApplyOnlyToOptimizing", S::SettingsRecord, 4, 1, "GroupBox4",
           "Apply only to optimizing", P::OnlyIfTrue),
    global("NotCopyInvisibleFiles", 1, "GroupBox11", kSpecialHandling, kNotCopyCaption,
           P::OnUnlessFalse, kNotCopyFallbacks),
    global("ConsiderCase", 1, "GroupBox11", kSpecialHandling,
           "Synchronize duplicate web folder case sensitive", P::OnUnlessFalse,
           kConsiderCaseFallbacks),
    global("NotOptimizeSpecialFiles", 1, "GroupBox11", kSpecialHandling,
           "Do not optimize files whose name starts with \"_\" or \"-\"", P::OnUnlessFalse),

    // Rerozovar: every option kept per web folder.
    options("AllCodeXHTML", 23, "Treat all code as XHTML", P::OnlyIfTrue),
    options("OptimizeJS", 2,
            "Optimize script code (JavaScript, Java, CFscript, VBscript, LassoScript, CSS, "
            "ASP, JSP, PHP, TPL, CSP)",
            P::OnUnlessFalse),
    options("RemoveCommentsJS", 3, "Remove single-line script comments", P::OnUnlessFalse),
    options("RemoveBlockCommentsJS", 4, "Remove multi-line script comments", P::OnUnlessFalse),
    options("RemoveCommentsHTML", 13, "Remove comments from (X)HTML and CF code",
            P::OnUnlessFalse),
    options("RemoveMacromediaComments", 14, "Also <!--# comments -->", P::OnlyIfTrue),
    options("RemoveOptionalEndTags", 12, "Remove optional end tags", P::OnUnlessFalse),
    options("RemoveReturns", 5, "Remove returns (CRs / CRLFs / LFs)", P::OnUnlessFalse),
    options("AlsoNcode", 17, "Also \\n", P::OnlyIfTrue),
    options("AllReturns", 6, "All returns", P::OnUnlessFalse, "Returns"),
    options("WasteReturns", 7, "Only waste returns", P::OnlyIfTrue, "Returns"),
    options("RemoveRedundantTags", 8, "Remove redundant custom tags", P::OnUnlessFalse),
    options("RemoveSpace", 9, "Remove waste white space and tabs", P::OnUnlessFalse),
    options("AlsoTcode", 25, "Also \\t", P::OnlyIfTrue),
    options("RemoveQuotes", 20, "Remove unneeded quotation marks", P::OnUnlessFalse),
    options("OptimizeJPEGimages", 19, "Optimize JPEG images", P::OnUnlessFalse),
    options("OptimizePNGimages", 21, "Optimize PNG images", P::OnUnlessFalse),
    options("AddWHAttributesToOpt", 15,
            "Add missing image width and height attributes (apply measured pixels)",
            P::OnlyIfTrue),
    options("AddAltAttributesToOpt", 16, "Add missing alt attributes (apply an empty string)",
            P::OnlyIfTrue),
    options("EncodeEmail", 18, "Encode email addresses", P::OnlyIfTrue),
    options("QualifyURLs", 24, "Qualify URLs", P::OnlyIfTrue),
    options("AllTabs", 10, "All tabs", P::OnUnlessFalse, "Tabs"),
    options("WasteTabs", 11, "Only waste tabs", P::OnlyIfTrue, "Tabs"),

    // Smart Handling: the mode and the since-date live only while the program runs.
    transient("DateTime", K::Bool, 3, "GroupBox10", "Date + Time ", 1, {}, "SmartMode"),
    transient("DateToday", K::Bool, 3, "GroupBox10", "Today", 0, {}, "SmartMode"),
    transient("DateDefined", K::Bool, 3, "GroupBox10", "Since:", 0, {}, "SmartMode"),
    transient("DateMonth", K::Choice, 3, "GroupBox10", {}, 0, {}, {}, kMonthRows),
    transient("DateDay", K::Choice, 3, "GroupBox10", {}, 0, {}, {}, kDayRows),
    transient("DateYear", K::Text, 3, "GroupBox10", {}, 0, "2005"),
    transient("FileSize", K::Bool, 3, "GroupBox10", "File Size", 0, {}, "SmartMode"),
    transient("RealDateField", K::Date, 3, "GroupBox10", {}, 0, ""),

    // Miscellaneous.
    {.name = "CheckUpdate", .kind = K::Bool, .storage = S::OwnKey, .tab = 4,
     .groupBox = "GroupBox7", .section = kStartingUp, .caption = "Check for update of Trimora",
     .polarity = P::OnlyIfTrue, .defaultNumber = 0},
    global("RememberCurrentFunction", 4, "GroupBox7", kStartingUp, "Remember current function",
           P::OnlyIfTrue),
    global("AddMissingWHAttributes", 4, "GroupBox3", kTagChecking, kAddWHCaption,
           P::OnUnlessFalse, kAddWHFallbacks),
    global("CheckAltAttributes", 4, "GroupBox3", kTagChecking, kCheckAltCaption,
           P::OnUnlessFalse, kCheckAltFallbacks),
    global("AddMissingAltAttributes", 4, "GroupBox3", kTagChecking,
           "Add them with an empty string", P::OnUnlessFalse),
    global("LinkCheckingCase", 4, "GroupBox17", kLinkChecking, "Case sensitive",
           P::OnUnlessFalse, kLinkCaseFallbacks),
    global("ExternalLinkChecking", 4, "GroupBox17", kLinkChecking,
           "Also check external \"http\" and \"https\" links", P::OnlyIfTrue,
           kExternalFallbacks),
    global("DecodeHexPairs", 4, "GroupBox17", kLinkChecking,
           "Decode hexadecimal pairs prefixed with %", P::OnlyIfTrue),
    global("AutoActivateCodeWindow", 4, "GroupBox18", "Edit Code Window",
           "Auto-activate by mouseover", P::OnlyIfTrue),
    global("LiveScroll", 4, "GroupBox5", kFinishing, "Live-scroll listings", P::OnUnlessFalse),
    global("WriteToHistoryLog", 4, "GroupBox5", kFinishing, "Write data to the History Log",
           P::OnUnlessFalse),
    global("CreatorType", 4, "GroupBox5", kFinishing, "Change creator type:", P::OnlyIfTrue,
           kCreatorFallbacks),
    {.name = "CreatorTypeList", .kind = K::Choice, .storage = S::Global, .tab = 4,
     .groupBox = "GroupBox5", .section = kFinishing, .key = "CreatorTypeList",
     .defaultNumber = 0, .rows = kCreatorRows},
    global("LabelColor", 4, "GroupBox5", kFinishing, "Apply color label:", P::OnlyIfTrue,
           kLabelFallbacks),
    {.name = "LabelColorList", .kind = K::Choice, .storage = S::Global, .tab = 4,
     .groupBox = "GroupBox5", .section = kFinishing, .key = "LabelColorList",
     .defaultNumber = 0, .rows = kLabelRows},
    {.name = "DirectConnect", .kind = K::Bool, .storage = S::OwnKey, .tab = 4,
     .groupBox = "GroupBox12", .section = "General Preferences",
     .caption = "Cable/ADSL/VDSL/T1/T3", .polarity = P::OnUnlessFalse, .defaultNumber = 1},
    // No control: the update server the update check asks, edited by hand in
    // the preferences file ("host", "https://host[:port][/path]"); the
    // check reads it through update::serverAddress. Written when the main
    // window closes.
    {.name = "UpdateServer", .kind = K::Text, .storage = S::OwnKey, .tab = 0,
     .section = kStartingUp, .key = "UpdateServer",
     .defaultText = "https://www.velmarksoftware.com"},
    // No control: where Product Support sends the user, the page and the
    // address of the mail link.
    transient("SupportPage", K::Text, 0, {}, {}, 0, "https://www.velmarksoftware.com/support.html"),
    transient("SupportMail", K::Text, 0, {}, {}, 0, "support@velmarksoftware.com"),
    // No control: the two well-known sites the link check asks before its
    // first external link beyond this computer and the private networks
    // ("host" or "host:port"), edited by hand in the preferences file.
    // Written when the main window closes.
    {.name = "ConnectionTestSite1", .kind = K::Text, .storage = S::OwnKey, .tab = 0,
     .section = kLinkChecking, .key = "ConnectionTestSite1", .defaultText = "www.example.com"},
    {.name = "ConnectionTestSite2", .kind = K::Text, .storage = S::OwnKey, .tab = 0,
     .section = kLinkChecking, .key = "ConnectionTestSite2", .defaultText = "www.iana.org"},
    // No control: how many files a processing run handles at once (0: one
    // per hardware thread).
    transient("WorkerThreads", K::Int, 0, {}, {}, 0),
    // Follows the compression radio buttons; the PNG optimizer reads its index.
    transient("PNGcompressionLevel", K::Choice, 4, {}, {}, 1, {}, {}, kLevelRows),
    record("OptimizeOnlyImages", S::SettingsRecord, 8, 4, "GroupBox25",
           "Optimize only JPEG and PNG images", P::OnlyIfTrue),

    // Extra.
    global("ShowFilePaths", 5, "GroupBox16", kVarious, kShowPathsCaption, P::OnlyIfTrue,
           kShowPathsFallbacks),
    global("AlwaysDropRecursive", 5, "GroupBox16", kVarious,
           "Always handle a dropped folder recursively", P::OnlyIfTrue),
    global("CapDupWebFolderName", 5, "GroupBox16", kVarious, kCapDupCaption, P::OnlyIfTrue,
           kCapDupFallbacks),
    {.name = "ViewPageInBrowser", .kind = K::Bool, .storage = S::Global, .tab = 5,
     .groupBox = "GroupBox16", .section = kVarious, .key = kViewPageKey,
     .caption = "View web page in your web browser", .polarity = P::OnUnlessFalse,
     .defaultNumber = 1, .fallbacks = kViewPageFallbacks},
    {.name = "JPEGquality", .kind = K::Int, .storage = S::Global, .tab = 5,
     .groupBox = "GroupBox19", .section = kJPEG, .key = "JPEGquality",
     .defaultNumber = SettingsTable::kDefaultJPEGquality, .fallbacks = kJPEGFallbacks,
     .minimum = 40, .maximum = 100},
    global("ConvertPNG", 5, "GroupBox19", kJPEG, kConvertCaption, P::OnUnlessFalse,
           kConvertFallbacks),
    options("RemoveCSScomments", 22, "Also /* css comments */", P::OnlyIfTrue),
    global("FontSize10", 5, "GroupBox6", kFontSize, "10 Point", P::OnlyIfTrue, kFont10Fallbacks,
           "FontSize"),
    global("FontSize11", 5, "GroupBox6", kFontSize, "11 Point", P::OnUnlessFalse,
           kFont11Fallbacks, "FontSize"),
    global("FontSize12", 5, "GroupBox6", kFontSize, "12 Point", P::OnlyIfTrue, kFont12Fallbacks,
           "FontSize"),
    global("CompressLow", 5, "GroupBox23", kPNGLevel, "Level 1", P::OnlyIfTrue, {}, "PNGLevel"),
    global("CompressHigh", 5, "GroupBox23", kPNGLevel, "Level 2", P::OnUnlessFalse, {},
           "PNGLevel"),
    global("CompressVeryHigh", 5, "GroupBox23", kPNGLevel, "Level 3", P::OnlyIfTrue, {},
           "PNGLevel"),
    {.name = "AnalyticsCode", .kind = K::Text, .storage = S::SettingsRecord, .tab = 5,
     .groupBox = "GroupBox24", .recordField = 6},
    // Field 7 of the settings record is "true" for BodyTag, "false" for HeadTag.
    // It is on for a web folder without a record, unlike the other "only for
    // true" fields; a record without the field selects HeadTag.
    {.name = "BodyTag", .kind = K::Bool, .storage = S::SettingsRecord, .tab = 5,
     .groupBox = "GroupBox24", .caption = "</body> tag", .polarity = P::OnlyIfTrue,
     .defaultNumber = 1, .recordField = 7, .radioGroup = "CodePlace"},
    transient("HeadTag", K::Bool, 5, "GroupBox24", "</head> tag", 0, {}, "CodePlace"),
};

// Settings::save() splits this list by position: it writes the first three names, then the web
// folder's settings record, then the rest. Another name placed before the record needs the bound
// of 3 changed there too. Each name must exist in kRows, otherwise save() throws. A new Global row
// has to be listed here as well, or it would be loaded but not written by save(). HelpInfo and the
// options of saveWindowOptions() are written separately.
constexpr std::string_view kSaveOrder[] = {
    // The tag-checking options come before the settings record ...
    "AddMissingWHAttributes", "CheckAltAttributes", "AddMissingAltAttributes",
    // ... the others after it.
    "WriteToHistoryLog", "LiveScroll", "FontSize10", "FontSize11", "FontSize12", "CheckUpdate",
    "RememberCurrentFunction", "NotCopyInvisibleFiles", "ConsiderCase", "NotOptimizeSpecialFiles",
    "ShowFilePaths", "CapDupWebFolderName", "AlwaysDropRecursive", "ViewPageInBrowser",
    "LinkCheckingCase", "ExternalLinkChecking", "DecodeHexPairs", "AutoActivateCodeWindow",
    "JPEGquality", "ConvertPNG", "CompressLow", "CompressHigh", "CompressVeryHigh", "LabelColor",
    "LabelColorList", "CreatorTypeList", "CreatorType"};

// Lookup tables over kRows, filled once by the constructor and only read afterwards. They hold
// pointers to the constant rows and no copies, so a row found by name is the same object as the
// one found by field.
struct Index {
  // The keys are views of the names in kRows, which are string literals, so they cannot dangle.
  std::map<std::string_view, const SettingRow*> byName;
  // Members stand in the order of kRows, and that order carries meaning: followCompressionLevel()
  // stores a button's position in "PNGLevel" as the level index. Each group has exactly one button
  // that is on by default, which load() relies on when it finds none on in "FontSize" or
  // "PNGLevel".
  std::map<std::string_view, std::vector<const SettingRow*>> groups;
  // One element more than the number of fields lets a field number be used directly as the index.
  // The braces start the elements as null, which marks a field that no row describes.
  std::array<const SettingRow*, SettingsTable::kSettingsRecordFields + 1> settingsFields{};
  std::array<const SettingRow*, SettingsTable::kOptionsRecordFields + 1> optionsFields{};

  Index() {
    for (const SettingRow& row : kRows) {
      // emplace() leaves an existing entry alone, so of two rows with one name the first would be
      // found here, while rows() would still pass over both.
      byName.emplace(row.name, &row);
      if (row.isRadio()) groups[row.radioGroup].push_back(&row);
      // at() throws for a field number beyond the record, so a bad row shows itself at the first
      // lookup of any kind and does not write past the array.
      if (row.storage == S::SettingsRecord) settingsFields.at(row.recordField) = &row;
      if (row.storage == S::OptionsRecord) optionsFields.at(row.recordField) = &row;
    }
  }
};

const Index& index() {
  // A local static is built at the first call, and the language makes that safe when several
  // threads arrive together. Later calls only read, so lookups need no lock. Building on demand
  // also lets code that runs during static initialization use the table.
  static const Index idx;
  return idx;
}

}  // namespace

// The order is part of the behaviour of load(), which walks these rows once. CheckUpdate stands
// before DirectConnect, so that a connection setting of "false" can switch the update check off
// after it was read; in the opposite order the stored check would be put back on.
std::span<const SettingRow> SettingsTable::rows() { return kRows; }

// The name must match exactly, upper and lower case included. An unknown name gives null, which
// callers turn into their own failure: rowOf() throws, and the typed reads of Settings stop the
// program while known names are required.
const SettingRow* SettingsTable::find(std::string_view name) {
  const auto& m = index().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

std::span<const SettingRow* const> SettingsTable::radioGroup(std::string_view group) {
  const auto& g = index().groups;
  auto it = g.find(group);
  // An unknown group gives an empty span and no error, so a caller looping over the members simply
  // does nothing.
  if (it == g.end()) return {};
  return it->second;
}

std::span<const std::string_view> SettingsTable::saveOrder() { return kSaveOrder; }

const SettingRow& SettingsTable::settingsRecordField(std::size_t field) {
  // The range is checked before the array is read. Both a number past the end and a gap inside it
  // become null and so reach the same exception.
  const SettingRow* row = field < index().settingsFields.size() ? index().settingsFields[field]
                                                                : nullptr;
  // Rows exist for fields 2 to 8: field 7 returns the BodyTag row, while 0 and 1 throw. Code that
  // walks a whole record has to start at 2.
  if (!row) throw std::out_of_range("no settings record field " + std::to_string(field));
  return *row;
}

// Works like settingsRecordField() for the other record, where the rows fill fields 2 to 25
// without a gap, one for each of the 24 options. The returned reference points into kRows and is
// never to be freed.
const SettingRow& SettingsTable::optionsRecordField(std::size_t field) {
  const SettingRow* row = field < index().optionsFields.size() ? index().optionsFields[field]
                                                               : nullptr;
  if (!row) throw std::out_of_range("no options record field " + std::to_string(field));
  return *row;
}

std::span<const std::string_view> SettingsTable::defaultFileExtensions() { return kExtensions; }

}  // namespace trimora
