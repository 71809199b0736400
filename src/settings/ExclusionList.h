#pragma once
// The exclusion list of the current web folder (Filters tab): the text of
// ExcludedFolders, one bare file or folder name a line, each line ended by
// LF, and the rows of the list box that shows it (folders in bold). Adding
// files or a folder, removing rows, and the "Special Handling" options with
// their copies in AppState.
//
// The file and folder choosers belong to the window; these functions take
// what the user chose.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/WebFolderRecords.h"

namespace trimora {

class Dialogs;
class Settings;
struct AppState;

namespace ExclusionList {

inline constexpr std::string_view kNotInWebFolderQuestion =
    "You have chosen a folder that does not belong to your current web folder. Do you want to "
    "continue?";

// Appends one name to the list and its row (a folder's row bold). A last
// line without its line end gets one first, so names never run together.
void append(Settings& s, std::vector<ExcludedItem>& rows, std::string_view name, bool isFolder);

// The "Select File(s)..." button with the chosen paths, in the chooser's
// order. Missing paths and folders are passed over; a file whose extension
// is not on the File Extensions List is added only when the user answers
// "Add File". Returns the number of names added.
int addFiles(Settings& s, std::vector<ExcludedItem>& rows, std::span<const std::string> paths,
             Dialogs& dialogs);

enum class FolderResult { Added, NotAFolder, IsAWebFolder, Declined };

// The "Select Folder..." button with the chosen folder. A web folder itself
// (any of webFolderPaths, the paths of the web-folder menu) is refused with
// a message; a folder outside the current web folder is added only after
// "Continue". Both tests are made on resolved paths.
FolderResult addFolder(Settings& s, std::vector<ExcludedItem>& rows, std::string_view folderPath,
                       std::string_view currentWebFolderPath,
                       std::span<const std::string> webFolderPaths, Dialogs& dialogs);

// The " Remove Item(s) from the List" button: each selected row goes, with
// the first line of the text that equals it byte for byte.
void removeRows(Settings& s, std::vector<ExcludedItem>& rows, std::span<const std::size_t> selected);

// ---- What the list excludes

// Who asks: the optimize run (and the duplicate jobs that prepare its
// duplicate), or a checker, for which ApplyOnlyToOptimizing lifts the list.
enum class ExcludedFor { Optimizing, Checking };

// True when the list text (one name a line, any line end; "[" and "]"
// possibly stored as "!@{" and "!@}") has a line equal to name, blanks and
// tabs at the ends of either not counting. An empty name is never listed.
bool listHolds(std::string_view listText, std::string_view name, bool caseSensitive);

// True when the list of s (ExcludedFolders, CaseSensitive) names the web
// folder itself.
bool excludesWebFolder(const Settings& s, std::string_view webFolderName);

// The one test of whether a file is excluded: its own name is listed, or
// the name of the folder holding it, or (NestedFolders) of one of the four
// folders above that one. relPath is the file's path below the web folder
// as the run derives it from the canonical web folder ("/"-separated; a
// bare name when the file has no such path), so only folders inside the
// web folder count, whatever path led to it. For a checker nothing is
// excluded with ApplyOnlyToOptimizing.
bool excludes(const Settings& s, std::string_view relPath, ExcludedFor who);

// ---- Special Handling

// The copies kept in AppState: CopyHiddenFiles is the opposite of
// NotCopyInvisibleFiles, notOptimize_Files equals NotOptimizeSpecialFiles.
void syncCopies(const Settings& s, AppState& app);

// NotCopyInvisibleFiles changed. Unticked by the user (window visible, not
// during Cancel) it asks "Are you sure you want to do this?"; "No" ticks it
// again.
void NotCopyInvisibleFiles_Action(Settings& s, AppState& app, bool windowVisible,
                                  bool cancelButtonPressed, Dialogs& dialogs);
void NotOptimizeSpecialFiles_Action(const Settings& s, AppState& app);

}  // namespace ExclusionList
}  // namespace trimora
