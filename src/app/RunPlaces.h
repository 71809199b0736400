#pragma once
// Where one processing run reads and writes. The run works these out once,
// and again when it switches to another web folder; the functions it hands
// files to (the page optimizer, the tag checker, the link checker) read
// them here and never work them out themselves.
//
// Paths are absolute with "/" separators; folder paths end with "/".

#include <memory>
#include <string>
#include <string_view>

namespace trimora {

namespace platform {
class FoldersWithin;
class HeldFolder;
}

// The function a run applies to its files, in the order of the main
// window's pop-up menu (its index there).
enum class RunFunction { Optimize = 0, CheckTags = 1, CheckLinks = 2 };

// What the run handles: one chosen file (or dropped items), a folder, or the
// whole web folder.
enum class RunScope { File, Folder, WebFolder };

// Which item of the duplicate is an item of the web folder's: the one of
// its name, or, where the duplicate keeps another letter case of it (case
// not considered, or a rename that did not happen), that one. For a
// folder the run's mirror works it out (DuplicateTree::MirroredFolders);
// for a file it is looked up the same way. The synchronize job pairs the
// items so too; the eligibility test and every writer of the duplicate ask
// here, through inDuplicate() and counterpartIn().
class DuplicateFolders {
 public:
  virtual ~DuplicateFolders() = default;
  // relFolder: a folder's path below the web folder with the names the
  // duplicate gives ("" for the web folder itself, else ending "/").
  // Returns its folder in the duplicate, ending "/". Safe from several
  // threads at once.
  virtual std::string folderOf(std::string_view relFolder) const = 0;
  // relPath: a file's path so. Returns the item of the duplicate that
  // stands for it: in its folder (folderOf), the entry of its name, else
  // one that differs from it in letter case only, is no folder, and whose
  // name the web folder gives no file beside it; else the path of its
  // name. Safe from several threads at once.
  virtual std::string itemOf(std::string_view relPath) const = 0;
};

// Where the item at relPath below the web folder (the duplicate's names)
// lies in the duplicate whose top folder is top (ending "/"): its folder as
// folders says, else as written, and its own name. "" without a top
// folder. What a writer writes.
std::string inDuplicate(std::string_view top, const DuplicateFolders* folders,
                        std::string_view relPath);
// The copy of the file at relPath that the duplicate holds now, maybe
// under another letter case of its name (DuplicateFolders::itemOf). What
// the eligibility test compares with.
std::string counterpartIn(std::string_view top, const DuplicateFolders* folders,
                          std::string_view relPath);

// A writer of the file at relPath, about to write it as inDuplicate()
// says into folder (that path's folder, held): the copy that stands for it
// under another letter case of its name takes the file's own name first,
// so the write replaces it and one copy remains.
void takeOwnNameIn(const platform::HeldFolder& folder, const DuplicateFolders* folders,
                   std::string_view relPath);

struct RunPlaces {
  RunScope scope = RunScope::WebFolder;
  std::string webFolderPath;       // the current web folder, as the web-folder menu names it
  std::string webFolderName;       // its name
  std::string canonicalWebFolder;  // its real path (links resolved); "" when it is missing
  std::string outputPath;          // the Rerozovar Output folder
  // The duplicate's top folder: the web folder's name (in capitals with
  // CapDupWebFolderName) inside the output folder.
  std::string duplicatePath;
  // Its folders for the web folder's folders, as the run's mirror found
  // them; none: named as in the web folder.
  std::shared_ptr<const DuplicateFolders> duplicateFolders;
  std::string backupRoot;    // "Trimora Backup/" in the data folder; "" without one
  std::string backupFolder;  // the web folder's own folder in it; "" without one
  // A File run of one file (chosen, or the one item dropped): the tag
  // check shows that page's own progress in the bar; with more files the
  // bar counts the files.
  bool oneFile = false;
  // Smart handling is ticked (the mode is a setting of its own).
  bool smartHandlingOn = false;
  // The seconds the duplicate's disk keeps modification times to (2 on
  // FAT): dates are compared there as it keeps them.
  int timePrecision = 1;
  // Folder levels the run's count met, from the folder its walk began in
  // (walkTop); see keepsReferenceCopy.
  int totalLevels = 1;
  // The folder the run's walk began in, below the web folder: "" for the
  // web folder itself, else ending "/"; for a file handed on by itself (a
  // dropped one), its own folder.
  std::string walkTop;
  // The folders of the output and backup folders the run's files have
  // been found to be written inside (shared by the run's workers); none:
  // every write resolves its folder.
  std::shared_ptr<platform::FoldersWithin> foldersWithin;

  // Whether path (a file or folder, named any way) is the web folder or
  // lies inside it, links resolved; never while the web folder is missing.
  bool insideWebFolder(std::string_view path) const;
  // Whether the file the run handed on at path, with relPath (its path
  // below the web folder, "" for a file of no web folder), is the web
  // folder's: its output lies in the duplicate and its row names it below
  // the web folder. Over the whole web folder every file with a path is;
  // otherwise a file that lies inside the web folder.
  bool ofWebFolder(std::string_view path, std::string_view relPath) const;

  // Whether smart handling by file size keeps a reference copy of the
  // file the run handed on with relPath (its path below the web folder;
  // "" for a file of no web folder, which has none): a file of the walk
  // at most one level deeper than the levels the count met, both counted
  // from walkTop, so a walk that begins anywhere in the web folder keeps
  // the copies of all its files.
  bool keepsReferenceCopy(std::string_view relPath) const;

  // Where the item at relPath below the web folder lies in the duplicate
  // (trimora::inDuplicate): every writer of the duplicate asks here.
  std::string inDuplicate(std::string_view relPath) const {
    return trimora::inDuplicate(duplicatePath, duplicateFolders.get(), relPath);
  }
  // A writer's copy takes the file's own name (trimora::takeOwnNameIn).
  void takeOwnNameIn(const platform::HeldFolder& folder, std::string_view relPath) const {
    trimora::takeOwnNameIn(folder, duplicateFolders.get(), relPath);
  }

  // How every row of the run names its item (trimora::rowLabel).
  std::string rowLabel(bool ofWebFolder, std::string_view relPath, std::string_view name) const;
};

// How a row of a run names its item: one of the web folder by the web
// folder's name and its path below it ("Site/sub/a.html", a folder
// "Site/sub/"; with no path, the name: "Site/a.html"); one of no web folder
// by the path it was handed on with, its name and "*" (its output lies
// directly in the output folder).
std::string rowLabel(std::string_view webFolderName, bool ofWebFolder, std::string_view relPath,
                     std::string_view name);

}  // namespace trimora
