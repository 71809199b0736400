/*
 * Supplies the tooltip text of the preferences window's controls from one constant table. Each row
 * is keyed by the control's name and holds the normal explanation and, where one is given, a
 * second text for the disabled state. prefsHelpTag searches the table for a name and picks between
 * the two texts from the state the caller passes in; it reads no settings itself. Two controls,
 * CheckUpdate and AddMissingAltAttributes, have a disabled text that is chosen in that function
 * instead of coming from their row alone. prefsHelpTags hands out the rows as they stand.
 */
#include "settings/PrefsHelpTags.h"

#include "app/GlobalThings.h"

namespace trimora {
namespace {

// Shared by AlsoNcode, AllReturns and WasteReturns, the three controls that depend on the
// RemoveReturns box, so their reasons stay worded alike.
constexpr std::string_view kNoReturns =
    "Currently disabled because the Remove Returns checkbox has not been checked.";
// The counterpart for white space: used by AlsoTcode, AllTabs and WasteTabs, which depend on the
// RemoveSpace box.
constexpr std::string_view kNoSpace =
    "Currently disabled because the Remove Waste White Space and Tabs checkbox has not been "
    "checked.";
// Works the other way round from the two above: RemoveOptionalEndTags and RemoveQuotes are locked
// because a box is checked, not because one is unchecked.
constexpr std::string_view kXHTML =
    "Currently disabled because 'Treat all code as XHTML' has been checked.";
// Used by CheckAltAttributes and AddMissingAltAttributes. For the second it is shown only while
// checkAltOn is true; otherwise prefsHelpTag gives another reason first.
constexpr std::string_view kAltWhileOptimizing =
    "Currently disabled because missing Alt attributes are added to the IMG and AREA tags while "
    "optimizing.";
// A label here is a freedesktop tag; a file manager may keep the tags of a
// folder it shows, which is when a restart helps.
constexpr std::string_view kLabel =
    "Attach a color label to your processed web pages and images. If a file manager that shows "
    "labels does not show the new one, open the folder again or restart the file manager.";
// The normal text of LabelColorList, not a reason for its being disabled; that reason stands in
// its table row.
constexpr std::string_view kLabelList =
    "Select a blank or a color label for your processed web pages and images. A label is a tag "
    "kept in the file's extended attributes, which some file managers show and others do not.";

// The disabled text of both CreatorType and CreatorTypeList. Their normal texts stay in the table
// and appear only if the caller reports the control as enabled.
constexpr std::string_view kNoCreatorCodes =
    "Currently disabled because creator codes do not exist on Linux: files here have no creator "
    "type to change.";

// The first string of a row is the lookup key and has to equal the name the caller passes, letter
// case included. A row with only two strings leaves disabled empty, and the normal text then
// serves both states: NestedFolders reads the same when locked, while RemoveQuotes switches to
// kXHTML. Adjacent literals are joined without a separator, so each piece needs its own space at
// the break. A doubled backslash, as in AlsoNcode, shows the characters \n, whereas the single one
// in RemoveMacromediaComments really breaks the line.
constexpr PrefsHelpTag kTags[] = {
    {"SavePrefButton",
     "Save your current settings. You do not need to save first when you open another tab panel "
     "on this window."},
    {"CancelPrefButton",
     "Dismiss the Preferences window while undoing any changes you may have made."},
    {"DefaultPrefButton",
     "Reset the controls in the currently selected tab panel to their default state."},
    {"HelpInfo",
     "Activate the Help Tags that appear when you move the pointer over controls that need some "
     "explanation."},
    {"ShowAdvancedControls", "Show the advanced settings on each tab panel."},

    // Filters.
    {"RemoveExtension",
     "Remove a selected file extension from the list. To select a file extension, you click on "
     "it. If you click outside the list, you deselect it. You may not remove any of the first "
     "eight file extensions.",
     "Currently disabled because no file extension has been selected in the list."},
    {"CurrentSite", "The current web folder to which the excluded items apply."},
    {"CaseSensitive", "Specify whether or not the Excluded Items field is case sensitive."},
    {"NestedFolders",
     "Exclude subfolders of the folder whose name has been entered in the Excluded Items field. "
     "Nesting is supported up to 5 levels."},
    {"ApplyOnlyToOptimizing", "Apply the excluded folder listing only to the Optimize function."},
    // The exclusion list's buttons say what a selection in the list does
    // now: the remove button is enabled only while rows are selected.
    {"RemoveItem",
     "Remove selected items from the list. Hold down the Ctrl key for multiple selections.",
     "Currently disabled because no file or folder has been selected in the list."},
    {"ExcludeFileButton", "To add more than one file, hold down the Ctrl key while selecting."},
    {"NotCopyInvisibleFiles", "Keep your duplicate web folder free from hidden (invisible) files."},
    {"ConsiderCase",
     "Consider case while synchronizing your duplicate web folder with your original web "
     "folder."},
    {"NotOptimizeSpecialFiles", "JPEG images whose name starts with an underscore are not blocked."},

    // Rerozovar.
    {"CurrentSite2",
     "This box indicates the current web folder to which the optimization settings apply."},
    {"AllCodeXHTML",
     "Treating all code as XHTML is useful when HTML pages are included in XHTML pages, as "
     "happens with certain template engines."},
    {"RemoveCommentsJS",
     "Remove single-line script comments that start with // or # or start with {* and end with "
     "*}. Comment lines that start with # are only removed if the hash sign is followed by a "
     "space character."},
    {"RemoveBlockCommentsJS",
     "Remove multi-line script comments that start with /* and end with */. Note that /* must be "
     "followed by a space character and that */ must be preceded by a space character."},
    {"RemoveCommentsHTML",
     "Remove comments between <!-- and --> tags or <!--- and ---> tags. Comment-type code will "
     "not be removed from web pages whose suffix start with \"s\", for example index.shtm."},
    {"RemoveMacromediaComments",
     "Remove special comments that use the hash sign # in the begin tag.\nWeb Pages with the "
     ".spm or .spml extension are excluded from this operation.",
     "Currently disabled because the Remove Comments checkbox has not been checked."},
    {"RemoveOptionalEndTags",
     "Remove end tags that are not strictly required. X(HT)ML code always requires end tags and "
     "is not touched.",
     kXHTML},
    {"RemoveReturns",
     "Remove carriage returns (Mac), line feeds (Unix) or both (Windows). If you find that an "
     "optimized page shows errors, you should choose \"Only waste returns\"."},
    {"AlsoNcode",
     "Remove \"\\n\" from FluxBB code. The radio buttons next to this checkbox are not relevant "
     "in this case.",
     kNoReturns},
    {"AllReturns",
     "Remove all returns, resulting in maximum savings and making your code very difficult to be "
     "read by humans.",
     kNoReturns},
    {"WasteReturns",
     "Remove only those returns which are considered as waste, resulting in less savings but an "
     "optimized page that is still readable to humans.",
     kNoReturns},
    {"RemoveRedundantTags",
     "Remove custom tags introduced by GoLive, Dreamweaver and other HTML Editors."},
    {"RemoveSpace",
     "Remove waste white space and tabs. If you find that an optimized page shows errors, you "
     "should choose \"Only waste tabs\"."},
    {"AlsoTcode",
     "Remove \"\\t\" from FluxBB code. Multiple tab code like \"\\t\\t\\t\\t\" is also removed. "
     "The radio buttons next to this checkbox are not relevant in this case.",
     kNoSpace},
    {"RemoveQuotes",
     "Remove unneeded quotation marks from attribute values and hyperlink strings. X(HT)ML code "
     "always requires quotation marks and is not touched.",
     kXHTML},
    {"OptimizeJPEGimages", "Optimize JPEG images. The default image quality is 70%."},
    {"OptimizePNGimages", "Optimize PNG images with and without a mask (alpha channel)."},
    {"AddWHAttributesToOpt",
     "Add on the fly - while optimizing - missing Width and Height attributes to the IMG tags. "
     "This results in faster building up your web page by the browser."},
    {"AddAltAttributesToOpt",
     "Add on the fly - while optimizing - missing Alt attributes to the IMG and AREA tags."},
    {"EncodeEmail",
     "Protect email addresses and links like mailto:name@example.com from spam harvesters. Works "
     "only for HTML code, not script code."},
    {"QualifyURLs", "Add a missing trailing slash to a directory URL."},
    {"AllTabs", "Remove all tabs.", kNoSpace},
    {"WasteTabs", "Remove only waste tabs. Waste tabs are often used for code indentation.",
     kNoSpace},

    // Miscellaneous.
    {"CheckUpdate",
     "Automatically check for an update of Trimora when you launch the program. Works only if "
     "you have a permanent Internet connection."},  // disabled: see prefsHelpTag
    {"RememberCurrentFunction",
     "Remember the current setting of the Function Drop Down menu on the Main Window."},
    {"AddMissingWHAttributes", "Add missing Width and Height attributes to the IMG tags.",
     "Currently disabled because missing Width and Height attributes are added to the IMG tags "
     "while optimizing."},
    {"CheckAltAttributes", "Check for missing Alt attributes within the IMG and AREA tags.",
     kAltWhileOptimizing},
    {"AddMissingAltAttributes", "Add missing Alt attributes to the IMG and AREA tags.",
     kAltWhileOptimizing},  // or the CheckAltAttributes text: see prefsHelpTag
    {"LinkCheckingCase",
     "Check for broken internal links while either ignoring or considering case."},
    {"ExternalLinkChecking",
     "Check http:// and https:// links. This will take more time than checking only internal "
     "links. Of course, you must be online."},
    {"DecodeHexPairs",
     "Only use this option if your web pages contain links with special characters that have not "
     "been encoded as hexadecimal pairs prefixed with %."},
    {"AutoActivateCodeWindow",
     "Activate the Edit Code Window when you hover over it. This could be handy when you go back "
     "and forth between this window and the Main Window, for example, when finding the location "
     "of broken links in the code."},
    {"LiveScroll", "Get listings in the log automatically scrolled down."},
    {"WriteToHistoryLog", "Write optimizing data and checking data to the History Log."},
    {"CreatorType",
     "Attach a different creator type to your processed web pages, not to your images.",
     kNoCreatorCodes},
    {"CreatorTypeList",
     "Select a customized creator type for your processed web pages. The menu populates itself "
     "with the relevant applications currently available on your computer.",
     kNoCreatorCodes},
    {"LabelColor", kLabel,
     "Currently disabled because the file system of the Rerozovar Output folder does not support "
     "labels."},
    {"LabelColorList", kLabelList,
     "Currently disabled because the Apply Color Label checkbox has not been checked."},
    {"DirectConnect",
     "This checkbox must be checked if you are permanently connected to the Internet via Cable, "
     "ADSL, VDSL, T1 or T3. Do not check it if you have a dialup connection."},
    {"OptimizeOnlyImages",
     "Use this option if you want to keep the code of your web pages as is. You will still get a "
     "faster loading website because your optimized images contribute most to saving bytes."},
    {"CurrentSite4", "The current web folder to which processing only JPEGs and PNGs applies."},

    // Extra.
    {"ShowFilePaths",
     "Show file paths after \"File:\", instead of just file names when you are processing web "
     "files."},
    {"AlwaysDropRecursive",
     "Always handle a folder that is being dragged to the drop spot recursively, overriding an "
     "unchecked 'Recursive' checkbox on the Main Window."},
    {"CapDupWebFolderName",
     "Distinguish the duplicate web folder name from the original web folder name by using "
     "capitals."},
    {"ViewPageInBrowser",
     "If you deselect this option you will view a web page in the built-in HTML Viewer."},
    {"JPEGquality",
     "Specify the image quality when optimizing JPEG images and PNG images without a mask. "
     "Default is 70%. 100% Quality means no optimization."},
    {"ConvertPNG",
     "Converting PNGs without masks to JPEGs will result in higher savings in bytes. PNGs with a "
     "useless mask will also be converted. The image will keep its png extension."},
    {"OpenOptimizedFile", "Changes will be written to the same file."},
    {"RemoveCSScomments",
     "Remove /* comments */ in css code. If the code contains certain css hacks like */*/ you "
     "should not use this option.",
     "Currently disabled because the Remove Multi-line Script Comments checkbox has not been "
     "checked."},
    {"CurrentSite3", "The current web folder to which the analytics or other code applies."},
};

}  // namespace

// The span views a constant array that lives as long as the program, so it may be kept. Its rows
// are the raw data: CheckUpdate has an empty disabled text here, and AddMissingAltAttributes shows
// only one of its two reasons. For the text to display, call prefsHelpTag with the control's
// state.
std::span<const PrefsHelpTag> prefsHelpTags() { return kTags; }

// Tests run from the broadest to the most special: help tags off, then the name, then an enabled
// control, then the two special reasons, and last the row's own disabled text. The result is an
// owned string because one of the texts is put together during the call.
std::string prefsHelpTag(std::string_view control, const PrefsHelpTagState& state) {
  // Comes before the search, so with help tags off even a known control gives "".
  if (!state.helpTagsOn) return {};
  for (const PrefsHelpTag& tag : kTags) {
    // Compares the characters, not the pointers, so the caller's name may come from any string.
    // The first matching row decides, since each path below returns; a second row with the same
    // name would never be reached.
    if (tag.control != control) continue;
    // An enabled control gets its normal text whatever checkAltOn says; everything below applies
    // to a disabled control only.
    if (state.enabled) return std::string(tag.text);
    // Built here rather than stored in the table, because the text includes what
    // GlobalThings::Prefs() returns. The CheckUpdate row therefore has no disabled text of its
    // own.
    if (control == "CheckUpdate")
      return "Currently disabled because the Cable/ADSL/VDSL/T1/T3 checkbox under the "
             "Miscellaneous tab of " +
             GlobalThings::Prefs() + " has not been checked.";
    // Two options can lock this control, and the unchecked CheckAltAttributes box is named first.
    // With enabled false and checkAltOn false this text is returned; with enabled false and
    // checkAltOn true the function goes on to the row's kAltWhileOptimizing.
    if (control == "AddMissingAltAttributes" && !state.checkAltOn)
      return "Currently disabled because 'Check for missing alt attributes' has not been "
             "checked.";
    // The fallback keeps a locked control from losing its tooltip when no reason was written for
    // it: CaseSensitive, for example, still shows its normal explanation.
    return std::string(tag.disabled.empty() ? tag.text : tag.disabled);
  }
  // A name without a row gives the same "" as help tags switched off, so a misspelled control name
  // raises no error and simply shows no tooltip.
  return {};
}

}  // namespace trimora
