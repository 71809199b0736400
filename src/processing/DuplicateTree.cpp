#include "processing/DuplicateTree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "app/Dialogs.h"
#include "platform/CaseFreeLookup.h"
#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/TreeWalk.h"
#include "processing/LeftForRun.h"
#include "processing/RunPaths.h"
#include "settings/Settings.h"
#include "text/Text.h"

namespace trimora::DuplicateTree {

namespace {

using platform::WalkItem;
using platform::WalkStep;

// The names the folders among siblings get in the duplicate.
std::set<std::string> folderNames(const std::vector<platform::FolderEntry>& siblings) {
  std::set<std::string> names;
  for (const platform::FolderEntry& e : siblings)
    if (e.isFolder()) names.insert(RunPaths::duplicateName(e.name));
  return names;
}

// The names of folder's folders (links are none).
platform::CaseFreeIndex foldersOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& e : platform::listFolder(folder, platform::ListDetail::Kinds).entries)
    if (e.isFolder()) names.push_back(e.name);
  return platform::CaseFreeIndex(names);
}

bool realFolderAt(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name of dest's folder that stands for the web folder's folder name,
// as MirroredFolders says: name where a real folder bears it; else one of
// dest's folders (destFolders, asked for only then) that differs from it
// in letter case only and that no folder of the web folder beside it bears
// (sourceFolders: the names those get in the duplicate); "" for none.
std::string standingFor(const std::string& dest, const std::string& name,
                        const std::function<const platform::CaseFreeIndex&()>& destFolders,
                        const std::set<std::string>& sourceFolders) {
  if (realFolderAt(dest + name)) return name;
  const std::string* other = destFolders().findFor(
      name, [&](const std::string& n) { return n == name || sourceFolders.count(n) != 0; });
  return other && *other != name ? *other : std::string();
}

// What one mirroring walk knows of the folders it looks into: the folders
// each folder of the duplicate holds (listed once, then kept as the walk
// renames and makes them; a folder made by the walk holds none), and the
// names each source folder's folders get. So a folder of many folders is
// listed once, not once for every folder made in it.
class Known {
 public:
  const platform::CaseFreeIndex& foldersIn(const std::string& dest) {
    auto [it, added] = inDuplicate_.try_emplace(dest);
    if (added) it->second = foldersOf(dest);
    return it->second;
  }
  void made(const std::string& dest, const std::string& name) {
    if (auto it = inDuplicate_.find(dest); it != inDuplicate_.end()) it->second.insert(name);
    inDuplicate_.try_emplace(dest + name + "/");
  }
  void renamed(const std::string& dest, const std::string& from, const std::string& to) {
    if (auto it = inDuplicate_.find(dest); it != inDuplicate_.end()) {
      it->second.erase(from);
      it->second.insert(to);
    }
  }
  const std::set<std::string>& sourceNames(const platform::WalkItem& source) {
    auto [it, added] = inSource_.try_emplace(source.folder);
    if (added) it->second = folderNames(source.siblings);
    return it->second;
  }

 private:
  std::unordered_map<std::string, platform::CaseFreeIndex> inDuplicate_;
  std::unordered_map<std::string, std::set<std::string>> inSource_;
};

// The child folder of dest (a folder of the duplicate below output) for a
// source folder named name (standingFor), renamed to name with
// considerCase, or made when there is none (a link of that name is
// replaced). Both happen in dest held within output, never through a
// link. "" when none could be made.
std::string childFolder(const std::string& output, const std::string& dest,
                        const std::string& name, bool considerCase,
                        const platform::WalkItem& source, Known& known) {
  const std::string exact = dest + name;
  const std::string there = standingFor(
      dest, name, [&]() -> const platform::CaseFreeIndex& { return known.foldersIn(dest); },
      known.sourceNames(source));
  if (there == name) return exact + "/";
  if (!there.empty() && !considerCase) return dest + there + "/";
  platform::HeldFolder held;
  if (!platform::holdFolderWithin(output, dest, platform::OnTheWay::Found, held))
    return there.empty() ? std::string() : dest + there + "/";
  if (!there.empty()) {
    if (platform::renameIn(held, there, name)) {
      known.renamed(dest, there, name);
      return exact + "/";
    }
    return dest + there + "/";
  }
  platform::HeldFolder made;
  if (platform::holdChild(held, name, platform::OnTheWay::MadeReal, made)) {
    known.made(dest, name);
    return exact + "/";
  }
  return {};
}

// The web folder's tree mirrored into its duplicate, as the start of every
// run and the copy of missing files walk it: each folder of the web folder
// carries its counterpart in the duplicate (one whose name another item
// has there gets none), and file(item, name, counterpart folder) sees every
// item that is no folder, when given. Returns the duplicate's top folder,
// "" when it could not be made or is a link; with folders, which of its
// folders stands for each folder of the web folder.
std::string mirror(const std::string& webFolder, const std::string& outputPath,
                   std::string_view webFolderName, const MirrorOptions& options,
                   std::stop_token stop, std::shared_ptr<const DuplicateFolders>* folders,
                   const std::function<void(const WalkItem&, const std::string& name,
                                            const std::string& counterpart,
                                            const std::string& relFolder)>& file) {
  const std::string source = RunPaths::asFolder(webFolder);
  const std::string output = RunPaths::asFolder(outputPath);
  if (!platform::isDirectory(source) || !platform::isDirectory(output)) return {};
  std::string top = RunPaths::duplicateTop(output, webFolderName, options.capitals);
  const std::string wanted = RunPaths::duplicateName(webFolderName);
  const std::string wantedTop =
      output + (options.capitals ? text::toUpperAscii(wanted) : wanted) + "/";
  if (folders) folders->reset();
  if (platform::FolderEntry e;
      platform::statEntry(top.substr(0, top.size() - 1), e) && !e.isFolder()) {
    // A link or a file in the duplicate's place: nothing is written where
    // it leads, and the caller says so.
    return {};
  }
  if (!platform::isDirectory(top)) {
    if (::mkdir(top.c_str(), 0755) != 0 && !platform::isDirectory(top)) return {};
  } else if (options.capitals && top != wantedTop) {
    // The top folder keeps the web folder's name in capitals.
    std::string from = top, to = wantedTop;
    from.pop_back();
    to.pop_back();
    if (std::rename(from.c_str(), to.c_str()) == 0) top = wantedTop;
  }
  std::shared_ptr<MirroredFolders> record;
  if (folders) *folders = record = std::make_shared<MirroredFolders>(source, top);
  platform::TreeWalk walk;
  // Kinds are all that is asked, but for the dates of the files a copy
  // of missing files dates apart.
  walk.detail = file ? platform::ListDetail::Full : platform::ListDetail::Kinds;
  RunPaths::WalkDuplicateNames names;
  Known known;
  // The web folder's folders walked, by their paths below it in the
  // duplicate's names.
  std::unordered_map<std::string, std::string> relOf{{source, std::string()}};
  walk.visit = [&](const WalkItem& item, std::string& counterpart) {
    if (stop.stop_requested()) return WalkStep::Stop;
    if (!item.entry.isFolder()) {
      if (file) {
        const std::string name = names.of(item);
        if (!name.empty()) file(item, name, item.along, relOf[item.folder]);
      }
      return WalkStep::Next;
    }
    if (!item.canEnter) return WalkStep::Next;
    const std::string name = names.of(item);
    if (name.empty()) return WalkStep::Next;
    counterpart = childFolder(output, item.along, name, options.considerCase, item, known);
    // A folder that cannot be made: the function writing there reports it.
    if (counterpart.empty()) return WalkStep::Next;
    const std::string rel = relOf[item.folder] + name + "/";
    if (record) record->found(rel, counterpart);
    relOf.emplace(item.path() + "/", rel);
    return WalkStep::Enter;
  };
  platform::walkTree(source, top, walk);
  return top;
}

}  // namespace

MirrorOptions mirrorOptions(const Settings& settings) {
  MirrorOptions options;
  options.considerCase = settings.getBool("ConsiderCase");
  options.capitals = settings.getBool("CapDupWebFolderName");
  return options;
}

MirroredFolders::MirroredFolders(std::string webFolder, std::string top)
    : webFolder_(RunPaths::asFolder(webFolder)), top_(std::move(top)) {}

void MirroredFolders::found(const std::string& relFolder, const std::string& folder) {
  std::unique_lock lock(mutex_);
  folders_[relFolder] = folder;
}

std::string MirroredFolders::folderOf(std::string_view relFolder) const {
  if (relFolder.empty()) return top_;
  std::string rel(relFolder);
  if (rel.back() != '/') rel.push_back('/');
  {
    std::shared_lock lock(mutex_);
    if (const auto it = folders_.find(rel); it != folders_.end()) return it->second;
  }
  // Not met by a mirror: looked up folder by folder from the top, as the
  // mirror would decide, without making or renaming anything.
  std::unique_lock lock(mutex_);
  std::string at = top_, done;
  for (std::size_t start = 0; start < rel.size();) {
    const std::size_t end = rel.find('/', start);
    const std::string name = rel.substr(start, end - start);
    const std::string parentRel = done;
    done += name + "/";
    start = end + 1;
    if (const auto it = folders_.find(done); it != folders_.end()) {
      at = it->second;
      continue;
    }
    std::set<std::string> sourceFolders;
    if (!webFolder_.empty())
      sourceFolders = folderNames(platform::listFolder(webFolder_ + parentRel,
                                                       platform::ListDetail::Kinds).entries);
    std::optional<platform::CaseFreeIndex> destFolders;
    const std::string there = standingFor(
        at, name,
        [&]() -> const platform::CaseFreeIndex& {
          if (!destFolders) destFolders = foldersOf(at);
          return *destFolders;
        },
        sourceFolders);
    at += (there.empty() ? name : there) + "/";
    folders_.emplace(done, at);
  }
  return at;
}

const MirroredFolders::Names& MirroredFolders::namesIn(const std::string& relFolder,
                                                       const std::string& folder) const {
  {
    std::shared_lock lock(mutex_);
    if (const auto it = names_.find(relFolder); it != names_.end()) return it->second;
  }
  Names names;
  std::vector<std::string> files;
  for (const platform::FolderEntry& e : platform::listFolder(folder, platform::ListDetail::Kinds).entries)
    if (!e.isFolder()) files.push_back(e.name);
  names.duplicate.assign(files);
  if (!webFolder_.empty())
    for (const platform::FolderEntry& e :
         platform::listFolder(webFolder_ + relFolder, platform::ListDetail::Kinds).entries)
      names.web.insert(RunPaths::duplicateName(e.name));
  std::unique_lock lock(mutex_);
  // Entries stay where they are as others are added.
  return names_.try_emplace(relFolder, std::move(names)).first->second;
}

std::string MirroredFolders::itemOf(std::string_view relPath) const {
  const std::size_t slash = relPath.rfind('/');
  const std::string relFolder(slash == std::string_view::npos ? std::string_view()
                                                               : relPath.substr(0, slash + 1));
  const std::string name(relPath.substr(slash == std::string_view::npos ? 0 : slash + 1));
  const std::string folder = folderOf(relFolder);
  struct stat st {};
  if (name.empty() || ::lstat((folder + name).c_str(), &st) == 0) return folder + name;
  const Names& names = namesIn(relFolder, folder);
  const std::string* other = names.duplicate.findFor(
      name, [&](const std::string& n) { return n == name || names.web.count(n) != 0; });
  // Read once: what was renamed or deleted since is no longer there.
  if (other && ::lstat((folder + *other).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return folder + *other;
  return folder + name;
}

std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options,
                                        std::shared_ptr<const DuplicateFolders>* folders) {
  return mirror(webFolder, outputPath, webFolderName, options, {}, folders, {});
}

long UpdateDuplicateWFContents(const std::string& webFolder, const std::string& outputPath,
                               std::string_view webFolderName, const MirrorOptions& options,
                               const Settings& settings, int timePrecision,
                               std::stop_token stop) {
  long copied = 0;
  const std::time_t now = std::time(nullptr);
  std::tm startMoment{};
  ::localtime_r(&now, &startMoment);
  const std::string output = RunPaths::asFolder(outputPath);
  // The counterpart folder of the files met last, held within the output
  // folder: the copies land there whatever is put in its place.
  platform::HeldFolder held;
  // Which copy stands for each file, as every run and job finds it: one
  // under another letter case of its name counts.
  std::shared_ptr<const DuplicateFolders> folders;
  mirror(webFolder, outputPath, webFolderName, options, stop, &folders,
         [&](const WalkItem& item, const std::string& name, const std::string& counterpart,
             const std::string& relFolder) {
           // Visible files only: no link, no hidden file, no companion.
           if (!item.entry.isFile() || name.front() == '.') return;
           if (struct stat st {}; ::lstat(folders->itemOf(relFolder + name).c_str(), &st) == 0)
             return;
           if (held.path() != counterpart &&
               !platform::holdFolderWithin(output, counterpart, platform::OnTheWay::Found, held))
             return;
           // A copy the optimize run is to produce is dated apart from its
           // source, as the synchronize job dates it, so that a Date + Time
           // run takes it; every other copy keeps its source's date.
           const std::time_t dated =
               LeftForRun::optimizeRunWillWrite(settings, relFolder + name)
                   ? LeftForRun::shiftedDate(item.entry.modified, startMoment, timePrecision)
                   : 0;
           if (platform::copyFile(item.path(), held, name, true, dated,
                                  platform::WhenThere::Keep) == 0)
             ++copied;
         });
  return copied;
}

void CreateTempFolder(const std::string& webFolder, const std::string& backupFolder,
                      std::stop_token stop, Dialogs& dialogs) {
  if (backupFolder.empty()) return;
  // What goes wrong here leaves a branch of the backup unmirrored, never
  // the run: its pages are then handled without a reference copy. Each
  // kind of failure is named once.
  bool unexpectedShown = false;
  auto unexpected = [&] {
    if (unexpectedShown) return;
    unexpectedShown = true;
    MessageModule::Message(dialogs, kUnexpectedMirrorError, "", "", 0);
  };
  bool madeFailedShown = false;
  // The folders of the backup folder are the program's own: each is made
  // within it, and a link on the way is replaced, never followed.
  const std::string root = RunPaths::asFolder(platform::parentPath(backupFolder));
  auto made = [&](const std::string& folder) {
    platform::HeldFolder held;
    const platform::FileResult r =
        platform::holdFolderWithin(root, folder, platform::OnTheWay::MadeReal, held);
    if (r) return true;
    if (!madeFailedShown)
      MessageModule::Message(dialogs,
                             "An error of type " + std::to_string(r.code) +
                                 " occurred while duplicating your web folder.",
                             "", "OK", 1);
    madeFailedShown = true;
    return false;
  };
  try {
    const std::string top = RunPaths::asFolder(backupFolder);
    if (!made(top)) return;
    platform::TreeWalk walk;
    walk.detail = platform::ListDetail::Kinds;
    RunPaths::WalkDuplicateNames names;
    walk.visit = [&](const WalkItem& item, std::string& target) {
      if (stop.stop_requested()) return WalkStep::Stop;
      if (!item.canEnter) return WalkStep::Next;
      const std::string name = names.of(item);
      if (name.empty()) return WalkStep::Next;
      target = item.along + name + "/";
      return made(target) ? WalkStep::Enter : WalkStep::Next;
    };
    walk.raised = [&](const std::string&) { unexpected(); };
    platform::walkTree(RunPaths::asFolder(webFolder), top, walk);
  } catch (...) {
    unexpected();
  }
}

}  // namespace trimora::DuplicateTree
