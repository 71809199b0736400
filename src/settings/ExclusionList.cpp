/*
 * Edits the exclusion list and answers whether a name or path is on it. The list lives twice, as
 * the ExcludedFolders text and as the rows shown, and append() and removeRows() change both
 * together. addFiles() and addFolder() check the choice, ask where needed and then go through
 * append(). On the reading side excludes() cuts a path into names and passes each to listHolds(),
 * which looks only at the text. Where Confirm is used here, true stands for the first button
 * named, the one that holds the action back.
 */
#include "settings/ExclusionList.h"

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "app/GlobalThings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "text/Text.h"

namespace trimora::ExclusionList {
namespace {

bool endsWithLineEnd(std::string_view t) {
  return !t.empty() && (t.back() == '\n' || t.back() == '\r');
}

// The extension a question names: the text after the last ".".
std::string_view extensionOf(std::string_view name) {
  // "archive.tar.gz" gives "gz"; a name without a dot, or ending in one, gives an empty extension.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

// A text "a" without a line end becomes "a\nb\n" when "b" is added. Names already listed are not
// looked for, so adding one again gives a second line and a second row.
void append(Settings& s, std::vector<ExcludedItem>& rows, std::string_view name, bool isFolder) {
  std::string text = s.getText("ExcludedFolders");
  if (!text.empty() && !endsWithLineEnd(text)) text.push_back('\n');
  text.append(name).push_back('\n');
  s.set("ExcludedFolders", std::move(text));
  rows.push_back({std::string(name), isFolder});
}

int addFiles(Settings& s, std::vector<ExcludedItem>& rows, std::span<const std::string> paths,
             Dialogs& dialogs) {
  int added = 0;
  for (const std::string& path : paths) {
    if (!platform::isRegularFile(path)) continue;
    const std::string name = platform::baseName(path);
    if (!GlobalThings::ThisFileOK(path, s.getList("FileExtensions"))) {
      std::string message = "The file \"" + name +
                            "\" has already been excluded because its extension \".";
      message.append(extensionOf(name));
      message.append("\" is not included in the File Extensions List.\nDo you want to add it anyway?");
      bool third = false;
      // True is "Cancel": this file is passed over and the loop goes on with the next.
      if (ConfirmModule::Confirm(dialogs, third, message, "", "Cancel", "Add File", 0,
                                 SafeChoice::Action))
        continue;
    }
    append(s, rows, name, false);
    ++added;
  }
  return added;
}

FolderResult addFolder(Settings& s, std::vector<ExcludedItem>& rows, std::string_view folderPath,
                       std::string_view currentWebFolderPath,
                       std::span<const std::string> webFolderPaths, Dialogs& dialogs) {
  if (!platform::isDirectory(std::string(folderPath))) return FolderResult::NotAFolder;
  const std::string name = platform::baseName(folderPath);
  // The current web folder is refused even when the menu does not list it.
  bool isWebFolder = platform::isSamePath(folderPath, currentWebFolderPath);
  for (const std::string& webFolder : webFolderPaths)
    isWebFolder = isWebFolder || platform::isSamePath(folderPath, webFolder);
  if (isWebFolder) {
    MessageModule::Message(
        dialogs, "You cannot exclude your entire web folder '" + name + "'.",
        "If you really want that, you should choose Remove Web Folder from Web Folder Menu from "
        "the Configure menu.",
        "OK", 1);
    return FolderResult::IsAWebFolder;
  }
  if (!platform::isSameOrInside(folderPath, currentWebFolderPath)) {
    bool third = false;
    if (ConfirmModule::Confirm(dialogs, third, kNotInWebFolderQuestion, "", "Cancel", "Continue", 1,
                               SafeChoice::Action))
      return FolderResult::Declined;
  }
  // Only the bare name is stored, so the entry matches a folder of that name wherever excludes()
  // meets one, not just at the chosen path.
  append(s, rows, name, true);
  return FolderResult::Added;
}

void removeRows(Settings& s, std::vector<ExcludedItem>& rows, std::span<const std::size_t> selected) {
  // Flags instead of the indexes themselves: duplicates in selected collapse into one removal, and
  // indexes beyond the rows are ignored.
  std::vector<bool> chosen(rows.size(), false);
  for (std::size_t i : selected)
    if (i < rows.size()) chosen[i] = true;
  std::string text = s.getText("ExcludedFolders");
  // From the last row to the first, so that the rows still to visit keep
  // their places.
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (!chosen[i]) continue;
    const std::string& name = rows[i].name;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      const bool last = end == std::string::npos;
      if (last) end = text.size();
      if (std::string_view(text).substr(start, end - start) == name) {
        // The line end goes with the name, and CR LF counts as one. Removing "a" from "a\r\nb\n"
        // finds end 1 and after 3, which leaves "b\n".
        std::size_t after = end;
        if (!last) after = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                               ? end + 2
                               : end + 1;
        text.erase(start, after - start);
        break;
      }
      if (last) break;
      start = end + 1;
      if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    // The row goes even when no line of the text equalled its name.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
  }
  s.set("ExcludedFolders", std::move(text));
}

namespace {

std::string_view trimmedName(std::string_view t) {
  const std::size_t b = t.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

}  // namespace

bool listHolds(std::string_view listText, std::string_view name, bool caseSensitive) {
  name = trimmedName(name);
  if (name.empty()) return false;
  // Declared outside the block because listText may view it for the rest of the function.
  std::string unescaped;
  if (listText.find("!@") != std::string_view::npos) {
    unescaped = text::replaceAllBytes(text::replaceAllBytes(listText, "!@{", "["), "!@}", "]");
    listText = unescaped;
  }
  std::size_t start = 0;
  while (start < listText.size()) {
    std::size_t end = listText.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = listText.size();
    const std::string_view line = trimmedName(listText.substr(start, end - start));
    if (caseSensitive ? line == name : text::equalsCI(line, name)) return true;
    // A CR LF pair yields an extra empty line here, which does no harm because name is not empty.
    start = end + 1;
  }
  return false;
}

bool excludesWebFolder(const Settings& s, std::string_view webFolderName) {
  return listHolds(s.getText("ExcludedFolders"), webFolderName, s.getBool("CaseSensitive"));
}

// For "a/b/c/x.html" this tests "x.html" and then "c"; with NestedFolders also "b" and "a", where
// the path runs out before the five levels do. The list does not record which names are folders,
// so a file named like a listed folder is excluded as well.
bool excludes(const Settings& s, std::string_view relPath, ExcludedFor who) {
  if (who == ExcludedFor::Checking && s.getBool("ApplyOnlyToOptimizing")) return false;
  const std::string& list = s.getText("ExcludedFolders");
  if (list.empty()) return false;
  const bool caseSensitive = s.getBool("CaseSensitive");
  // The file's own name, then its folders from the nearest up: one, or
  // with NestedFolders five, as far as the path below the web folder goes.
  std::size_t slash = relPath.rfind('/');
  if (listHolds(list, relPath.substr(slash == std::string_view::npos ? 0 : slash + 1),
                caseSensitive))
    return true;
  const int levels = s.getBool("NestedFolders") ? 5 : 1;
  // Stopping at slash 0 keeps a path with a leading "/" from producing an empty folder name.
  for (int level = 0; level < levels && slash != std::string_view::npos && slash > 0; ++level) {
    const std::string_view folders = relPath.substr(0, slash);
    slash = folders.rfind('/');
    if (listHolds(list, folders.substr(slash == std::string_view::npos ? 0 : slash + 1),
                  caseSensitive))
      return true;
  }
  return false;
}

void syncCopies(const Settings& s, AppState& app) {
  app.CopyHiddenFiles = !s.getBool("NotCopyInvisibleFiles");
  app.notOptimize_Files = s.getBool("NotOptimizeSpecialFiles");
}

// Expects the setting to hold its new value already. Ticking it takes effect without a question,
// and so does unticking while the window is hidden or Cancel is under way.
void NotCopyInvisibleFiles_Action(Settings& s, AppState& app, bool windowVisible,
                                  bool cancelButtonPressed, Dialogs& dialogs) {
  if (s.getBool("NotCopyInvisibleFiles")) {
    app.CopyHiddenFiles = false;
    return;
  }
  if (windowVisible && !cancelButtonPressed) {
    bool third = false;
    // True is "No": the setting is put back and the copy in AppState set to match, since the two
    // must stay opposites.
    if (ConfirmModule::Confirm(dialogs, third, "Are you sure you want to do this?", "", "No", "Yes",
                               1, SafeChoice::Action)) {
      s.set("NotCopyInvisibleFiles", true);
      app.CopyHiddenFiles = false;
      return;
    }
  }
  app.CopyHiddenFiles = true;
}

void NotOptimizeSpecialFiles_Action(const Settings& s, AppState& app) {
  app.notOptimize_Files = s.getBool("NotOptimizeSpecialFiles");
}

}  // namespace trimora::ExclusionList
