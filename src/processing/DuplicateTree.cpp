#include "processing/DuplicateTree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "app/Dialogs.h"
#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/TreeWalk.h"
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

// What one mirroring walk knows of the folders it looks into: the folders
// each folder of the duplicate holds, by their names in lower case (listed
// once, then kept as the walk renames and makes them; a folder made by the
// walk holds none), and the names each source folder's folders get. So a
// folder of many folders is listed once, not once for every folder made in
// it.
class Known {
 public:
  // The names of dest's folders that differ from name in letter case at
  // most, in the order of the listing and then of their making.
  std::vector<std::string>& variantsIn(const std::string& dest, const std::string& name) {
    return foldersIn(dest)[text::toLowerAscii(name)];
  }
  void made(const std::string& dest, const std::string& name) {
    variantsIn(dest, name).push_back(name);
    inDuplicate_.try_emplace(dest + name + "/");
  }
  const std::set<std::string>& sourceNames(const platform::WalkItem& source) {
    auto [it, added] = inSource_.try_emplace(source.folder);
    if (added) it->second = folderNames(source.siblings);
    return it->second;
  }

 private:
  using Variants = std::unordered_map<std::string, std::vector<std::string>>;
  Variants& foldersIn(const std::string& dest) {
    auto [it, added] = inDuplicate_.try_emplace(dest);
    if (added)
      for (const platform::FolderEntry& e :
           platform::listFolder(dest, platform::ListDetail::Kinds).entries)
        if (e.isFolder()) it->second[text::toLowerAscii(e.name)].push_back(e.name);
    return it->second;
  }
  std::unordered_map<std::string, Variants> inDuplicate_;
  std::unordered_map<std::string, std::set<std::string>> inSource_;
};

// The child folder of dest for a source folder named name: the one of that
// name, or one differing in letter case only (renamed with considerCase),
// or a new one. "" when none could be made.
// Folders named like a sibling of the source (Linux tells "img" from "IMG")
// are never taken for another's case variant.
std::string childFolder(const std::string& dest, const std::string& name, bool considerCase,
                        const platform::WalkItem& source, Known& known) {
  const std::string exact = dest + name;
  if (platform::isDirectory(exact)) return exact + "/";
  for (std::string& other : known.variantsIn(dest, name)) {
    if (known.sourceNames(source).count(other)) continue;
    if (!considerCase) return dest + other + "/";
    if (std::rename((dest + other).c_str(), exact.c_str()) == 0) {
      other = name;
      return exact + "/";
    }
    return dest + other + "/";
  }
  if (::mkdir(exact.c_str(), 0755) == 0 || platform::isDirectory(exact)) {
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
// "" when it could not be made.
std::string mirror(const std::string& webFolder, const std::string& outputPath,
                   std::string_view webFolderName, const MirrorOptions& options,
                   std::stop_token stop,
                   const std::function<void(const WalkItem&, const std::string& name,
                                            const std::string& counterpart)>& file) {
  const std::string source = RunPaths::asFolder(webFolder);
  const std::string output = RunPaths::asFolder(outputPath);
  if (!platform::isDirectory(source) || !platform::isDirectory(output)) return {};
  std::string top = RunPaths::duplicateTop(output, webFolderName, options.capitals);
  const std::string wanted = RunPaths::duplicateName(webFolderName);
  const std::string wantedTop =
      output + (options.capitals ? text::toUpperAscii(wanted) : wanted) + "/";
  if (!platform::isDirectory(top)) {
    if (::mkdir(top.c_str(), 0755) != 0 && !platform::isDirectory(top)) return {};
  } else if (options.capitals && top != wantedTop) {
    // The top folder keeps the web folder's name in capitals.
    std::string from = top, to = wantedTop;
    from.pop_back();
    to.pop_back();
    if (std::rename(from.c_str(), to.c_str()) == 0) top = wantedTop;
  }
  platform::TreeWalk walk;
  walk.detail = platform::ListDetail::Kinds;  // kinds are all that is asked
  RunPaths::WalkDuplicateNames names;
  Known known;
  walk.visit = [&](const WalkItem& item, std::string& counterpart) {
    if (stop.stop_requested()) return WalkStep::Stop;
    if (!item.entry.isFolder()) {
      if (file) {
        const std::string name = names.of(item);
        if (!name.empty()) file(item, name, item.along);
      }
      return WalkStep::Next;
    }
    if (!item.canEnter) return WalkStep::Next;
    const std::string name = names.of(item);
    if (name.empty()) return WalkStep::Next;
    counterpart = childFolder(item.along, name, options.considerCase, item, known);
    // A folder that cannot be made: the function writing there reports it.
    return counterpart.empty() ? WalkStep::Next : WalkStep::Enter;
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

std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options) {
  return mirror(webFolder, outputPath, webFolderName, options, {}, {});
}

long UpdateDuplicateWFContents(const std::string& webFolder, const std::string& outputPath,
                               std::string_view webFolderName, const MirrorOptions& options,
                               std::stop_token stop) {
  long copied = 0;
  mirror(webFolder, outputPath, webFolderName, options, stop,
         [&](const WalkItem& item, const std::string& name, const std::string& counterpart) {
           // Visible files only: no link, no hidden file, no companion.
           if (!item.entry.isFile() || name.front() == '.') return;
           if (platform::exists(counterpart + name)) return;
           if (platform::copyFile(item.path(), counterpart, name, true, 0,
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
  auto made = [&](const std::string& folder) {
    if (platform::isDirectory(folder)) return true;
    const platform::FileResult r = platform::makeDirectories(folder);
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
