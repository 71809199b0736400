// The folder walks of the duplicate-folder job. Every walk lists a folder
// once (names in byte order, links not followed), tests the stop request
// before each item, and enters a subfolder only through the platform's
// folder guard, which refuses loops and runaway nesting.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "app/GlobalThings.h"
#include "duplicate/DupFiles.h"
#include "duplicate/DuplicateJob.h"
#include "duplicate/EventLog.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/ResourceFork.h"
#include "platform/TreeWalk.h"
#include "processing/LeftForRun.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora {

namespace {

using dup::Entry;
using platform::joinPath;

constexpr std::string_view kAlertNesting =
    "An unexpected error occurred.\n(Please note that it could be necessary to click OK several "
    "times)";
constexpr std::string_view kAlertCopyNesting =
    "An unexpected error occurred.\nPlease copy your web folder to the Rerozovar Output "
    "folder.\n(Please note that it could be necessary to click OK several times)";
constexpr std::string_view kAlertUpdateNesting =
    "An unexpected error occurred.\nPlease copy your web folder to the Rerozovar Output "
    "folder.\n\n(Please note that it could be necessary to click OK several times)";
constexpr std::string_view kAlertCopyUnexpected = "An unexpected error type P6 occurred.";
constexpr std::string_view kAlertBackupUnexpected = "An unexpected error type P8 occurred.";
constexpr std::string_view kAlertCountFiles =
    "Could not count all files in your web folder because of stack overflow.";
constexpr std::string_view kAlertSync =
    "An error occurred while synchronizing the duplicate web folder. It is recommended to "
    "refresh the duplicate web folder and then optimize your entire web folder.";

// Runs walk inside the folder e; false when it is nested too deeply. A
// folder met before in this walk (only a bind mount can show one twice) is
// passed over.
template <typename Walk>
bool descend(platform::FolderGuard& guard, const Entry& e, Walk&& walk) {
  return guard.descend(e, walk) != platform::FolderGuard::Refusal::TooDeep;
}

// The entries of one folder with name lookups. A web folder's entries are
// known by the names they get in the duplicate (RunPaths::DuplicateNames);
// one that gets none is left out of the lookups. A name is matched exactly,
// else without regard to letter case unless that other spelling is itself
// an entry on the other side (then it belongs to that one), else as the
// name of a file's companion: an item of the other side named like it
// stands in its place.
struct Listing {
  std::vector<Entry> entries;
  std::vector<Entry> companions;
  std::unordered_map<std::string, std::size_t> byName;
  platform::CaseFreeIndex index;
  bool read = false;

  enum class Side { Duplicate, Web };

  // Returns the errno of reading the folder, 0 when it was read.
  int load(const std::string& folder, bool withTimes = true, Side side = Side::Duplicate) {
    entries.clear();
    companions.clear();
    byName.clear();
    names_.clear();
    const int error =
        folder.empty() ? ENOENT : dup::listFolder(folder, entries, withTimes, &companions);
    read = error == 0;
    if (side == Side::Web) {
      const RunPaths::DuplicateNames names(entries);
      if (names.anyTrimmed()) {
        names_.reserve(entries.size());
        for (const Entry& e : entries) names_.push_back(names.of(e.name));
        // A companion goes with its file's name.
        for (Entry& c : companions) {
          const std::string owner = c.name.substr(2);
          auto it = std::lower_bound(entries.begin(), entries.end(), owner,
                                     [](const Entry& e, const std::string& n) { return e.name < n; });
          const std::size_t i = static_cast<std::size_t>(it - entries.begin());
          if (it != entries.end() && it->name == owner)
            c.name = names_[i].empty() ? std::string() : "._" + names_[i];
        }
      }
    }
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& key = dupName(i);
      if (key.empty()) continue;
      byName.emplace(key, i);
      keys.push_back(key);
    }
    index.assign(keys);
    return error;
  }
  // The name entry i bears in the duplicate; "" when another entry has it.
  const std::string& dupName(std::size_t i) const {
    return names_.empty() ? entries[i].name : names_[i];
  }
  bool holdsExactly(const std::string& name) const { return byName.count(name) != 0; }
  const Entry* match(const std::string& name, const Listing& otherSide) const {
    const std::string* hit =
        index.findFor(name, [&](const std::string& n) { return otherSide.holdsExactly(n); });
    if (hit) return &entries[byName.at(*hit)];
    for (const Entry& c : companions)
      if (c.name == name) return &c;
    return nullptr;
  }

 private:
  std::vector<std::string> names_;  // the entries' names in the duplicate, when any differs
};

// Whether a copy's companion goes when the copy does: it does, unless the
// web folder holds it as a hidden file of its own (its file being gone) that
// the job copies.
bool companionGoesWith(const Entry& copy, const Listing& web, bool copiesHidden) {
  return copy.companion &&
         !(copiesHidden && web.holdsExactly(platform::appleDoublePath(copy.name)));
}

std::string copyFailure(int err) {
  return "An error of type " + std::to_string(err) + " occurred while duplicating your web folder.";
}

// Whether a copy of the web folder's file at path that failed did so because
// the file cannot be read there, rather than because its copy could not be
// written.
bool cannotBeRead(const std::string& path) {
  int fd = -1;
  struct stat st {};
  if (!platform::openForReading(path, fd, st, false)) return true;
  ::close(fd);
  return false;
}

// Temporary copies a killed job left in folder go, silently.
void removeOwnTemporaries(const platform::HeldFolder& folder, const Listing& listing) {
  for (const Entry& e : listing.entries)
    if (e.isFile() && dup::isOwnTemporary(e.name)) (void)dup::removeFile(folder, e.name);
}

// Hidden by the name the item bears in the duplicate, as every test of a
// name there.
bool hiddenThere(const Entry& e) { return RunPaths::duplicateName(e.name).front() == '.'; }

}  // namespace

// Deletes what stands in the duplicate where the web folder now holds an
// item of another kind (a copy of a file that became a folder, or the
// reverse), so the right item can take its place in the same run.
bool DuplicateJob::removeInTheWay(const platform::HeldFolder& held, const Entry& item,
                                  bool withCompanion) {
  const std::string folder = held.path().substr(0, held.path().size() - 1);
  const std::string path = joinPath(folder, item.name);
  if (item.isFolder()) {
    if (!RemoveDuplicateWebFolder(path, false)) {
      entry("Could not delete orphaned folder " + path + "/");
      return false;
    }
    ++result_.itemsDeleted;
    entry("Deleted orphaned folder " + path + "/");
    return true;
  }
  if (int err = dup::removeFile(held, item.name, withCompanion)) {
    entry("Could not delete orphaned file " + path + ": " + dup::errorText(err));
    return false;
  }
  ++result_.itemsDeleted;
  entry("Deleted orphaned file " + path);
  return true;
}

// A folder of the web folder or of the duplicate whose items could not all
// be read is named once in the event log, however many passes meet it.
void DuplicateJob::unreadableFolder(const std::string& folder, int error) {
  if (!unreadable_.insert(folder).second) return;
  // A folder of the duplicate is shortened as entry() shortens every path
  // there; one of the web folder as the web folder's paths are.
  const bool inDuplicate = folder.compare(0, outputShort_.size(), outputShort_) == 0;
  entry("Could not read folder " +
        (inDuplicate ? folder + "/" : dup::EventLog::webFolderShortForm(folder + "/", prefix_)) +
        ": " + dup::errorText(error));
}

// An item of the web folder that the copy or the backup copy cannot read
// (path ends with "/" for a folder): named once in the event log, and the
// first of the job in the alert, by its place in the web folder. It leaves
// no gap the job could fill (a later job would meet it again), so the
// duplicate is not kept incomplete for it; a synchronize job copies it once
// it can be read.
void DuplicateJob::unreadableSource(const std::string& path, int error) {
  itemsLeftOut_ = true;
  const bool isFolder = !path.empty() && path.back() == '/';
  const std::string item = isFolder ? path.substr(0, path.size() - 1) : path;
  const std::string shown = dup::EventLog::webFolderShortForm(path, prefix_);
  // Named and alerted by a copy before that the duplicate's mark still
  // remembers: only tried again.
  if (metBefore(copyFailure(error), shown)) return;
  if (unreadable_.count(item)) return;
  if (isFolder) {
    unreadableFolder(item, error);
  } else {
    unreadable_.insert(item);
    notCopied(path, error);
  }
  if (sourceAlertShown_) return;
  sourceAlertShown_ = true;
  alert(copyFailure(error), shown);
}

void DuplicateJob::notWritten(int error, const std::string& shown, const std::string& srcPath) {
  notWritten_.emplace_back(shown, error);
  if (srcPath.empty()) return;
  copyFailed_ = true;
  // Named once: a job that meets it again only tries again.
  if (!notWrittenBefore_.count(shown)) notCopied(srcPath, error);
}

void DuplicateJob::alertNotWritten() {
  std::vector<const std::pair<std::string, int>*> fresh;
  std::set<std::string> named;
  for (const auto& failure : notWritten_)
    if (!notWrittenBefore_.count(failure.first) && named.insert(failure.first).second)
      fresh.push_back(&failure);
  if (fresh.empty()) return;
  // One alert for the whole copy: what did not arrive, the first few by
  // name (the event log names each).
  constexpr std::size_t kNamed = 10;
  std::string items;
  for (std::size_t i = 0; i < fresh.size() && i < kNamed; ++i)
    items += (items.empty() ? "" : "\n") + fresh[i]->first;
  if (fresh.size() > kNamed) items += "\nand " + std::to_string(fresh.size() - kNamed) + " more";
  alert(copyFailure(fresh.front()->second), items);
}

void DuplicateJob::notCopied(const std::string& srcPath, int error) {
  entry("Could not copy " + dup::EventLog::webFolderShortForm(srcPath, prefix_) +
        " into the duplicate: " + dup::errorText(error));
}

// An item of the web folder that gets no name in the duplicate because
// another item of its folder has that name there (RunPaths::DuplicateNames)
// is neither copied nor paired: the job says so and goes on.
void DuplicateJob::nameTaken(const std::string& srcPath, const std::string& dupFolder,
                             const std::string& name) {
  entry("Could not copy " + dup::EventLog::webFolderShortForm(srcPath, prefix_) +
        " into the duplicate: another item has this name in the duplicate web folder (" +
        joinPath(dupFolder, RunPaths::duplicateRelPath(name)) + ")");
}

void DuplicateJob::SynchronizeDupWebFolder() {
  const std::string root0 = dupRoot();
  int passes = 3;
  for (const std::string& top : {webPath_, root0}) {
    const int levels = top.empty() ? 0 : CountLevels(top);
    if (levels < 0) {
      alert(kAlertSync);
      return;
    }
    passes = std::max(passes, levels + 3);
  }
  auto label = [&](int k) {
    status("Synchronizing your duplicate web folder - pass " + std::to_string(k) + " of " +
           std::to_string(passes));
  };
  Guard guard;
  // Dates are compared as the duplicate's disk keeps them.
  timePrecision_ = platform::timePrecision(outputPath_);
  TotalWebFolderItems_ = 0;
  if (guard.enterTop(webPath_)) CountItems(webPath_, TotalWebFolderItems_);
  measure(TotalWebFolderItems_);
  label(1);
  if (guard.enterTop(webPath_)) {
    Listing out;
    out.load(outputPath_);
    Listing none;
    const Entry* top = out.match(dupTopName(), none);
    UpdateDuplicateWebFolderContents(webPath_, dupTopName(), outputPath_,
                                     top ? top->name : std::string(), guard);
  }
  if (stopped()) return;
  setUnfinished(Unfinished::No);  // what an earlier stop left out is in now

  const std::string root = dupRoot();
  progress(0, 0);
  label(2);
  if (stopped()) return;
  TotalDupWebFolderItems_ = 0;
  if (!root.empty() && guard.enterTop(root)) CountItems(root, TotalDupWebFolderItems_);
  measure(TotalDupWebFolderItems_);
  if (!root.empty() && guard.enterTop(root)) CleanupDuplicateWebFolderFiles(root, webPath_, guard);

  progress(0, 0);
  label(3);
  if (stopped()) return;
  TotalDupWebFolderItems_ = 0;
  if (!root.empty() && guard.enterTop(root)) CountItems(root, TotalDupWebFolderItems_);
  measure(TotalDupWebFolderItems_);
  CountedDupWebFolderItems_ = 0;
  if (!root.empty() && guard.enterTop(root))
    CleanupDuplicateWebFolderFolders(root, webPath_, guard);

  for (int k = 4; k <= passes - 1; ++k) {
    progress(0, progressMax_);
    label(k);
    if (stopped()) return;
    measure(TotalDupWebFolderItems_);
    CountedDupWebFolderItems_ = 0;
    if (!root.empty() && guard.enterTop(root))
      CleanupDuplicateWebFolderFolders(root, webPath_, guard);
  }

  progress(0, 0);
  TotalWebFolderFiles_ = 0;
  if (guard.enterTop(webPath_)) CountFiles(webPath_, TotalWebFolderFiles_);
  label(passes);
  if (stopped()) return;
  CountedWebFolderFiles_ = 0;
  measure(TotalWebFolderFiles_);
  allFiles_.clear();
  if (guard.enterTop(webPath_)) CountWebFiles(webPath_);
  if (!stopped()) {
    result_.allFilesRebuilt = true;
    result_.allFiles = allFiles_;
  }
}

// One level of the copy of the web folder. An unexpected failure ends this
// level only; the level above goes on with its next item.
void DuplicateJob::DuplicateWebFolder(const std::string& src, const std::string& dstParent,
                                      const std::string& targetName, Guard& guard) {
  try {
    copyLevel(src, dstParent, targetName, guard);
  } catch (...) {
    copyFailed_ = true;
    alertOnce(kAlertCopyUnexpected, src);
  }
}

void DuplicateJob::copyLevel(const std::string& src, const std::string& dstParent,
                             const std::string& targetName, Guard& guard) {
  // What cannot be written keeps the duplicate incomplete, for the next
  // job to finish; the rest of the folder still comes.
  const std::string d = joinPath(dstParent, targetName);
  auto failed = [&](int err, const std::string& path, const std::string& srcPath) {
    notWritten(err, dup::EventLog::duplicateShortForm(path, outputShort_), srcPath);
  };
  // Held within the output folder: every copy lands in it.
  platform::HeldFolder held;
  if (int err = dup::holdWithin(outputPath_, d, true, held)) return failed(err, d + "/", src + "/");
  // A folder of the web folder that cannot be read, or not wholly: what
  // could be listed is still copied.
  Listing source;
  if (int err = source.load(src, false, Listing::Side::Web)) unreadableSource(src + "/", err);
  // What the folder holds is kept (a copy may have been optimized since),
  // so one that cannot be read is left as it is, and still incomplete.
  Listing existing;
  if (int err = existing.load(d, false)) return failed(err, d + "/", src + "/");
  removeOwnTemporaries(held, existing);
  for (std::size_t i = 0; i < source.entries.size(); ++i) {
    const Entry& e = source.entries[i];
    if (stopped()) return;
    progressValue(++CountedWebFolderItems_);
    const std::string srcPath = joinPath(src, e.name);
    const std::string& name = source.dupName(i);
    if (e.isFolder()) {
      if (name.empty()) {
        nameTaken(srcPath + "/", d, e.name + "/");
        continue;
      }
      // Folders nested too deeply are left out as unreadable ones are: no
      // later job could copy them either.
      if (!descend(guard, e, [&] { DuplicateWebFolder(srcPath, d, name, guard); })) {
        itemsLeftOut_ = true;
        alertOnce(kAlertCopyNesting, srcPath);
      }
      continue;
    }
    if (!e.isFile()) continue;  // aliases are never copied nor followed
    if (hiddenThere(e) && !paths_.CopyHiddenFiles) continue;
    if (name.empty()) {
      nameTaken(srcPath, d, e.name);
      continue;
    }
    // Completing an interrupted copy: a file there was copied whole (copies
    // are renamed into place) and may have been optimized since; a link is
    // no copy and gives way to one.
    if (const auto there = existing.byName.find(name);
        there != existing.byName.end() && !existing.entries[there->second].isLink())
      continue;
    if (int err = dup::copyFile(srcPath, held, name, e.companion)) {
      // A file that cannot be read is passed over; the files after it
      // still come.
      if (cannotBeRead(srcPath))
        unreadableSource(srcPath, err);
      else
        failed(err, joinPath(d, name), srcPath);
      continue;
    }
    ++result_.filesCopied;
  }
}

void DuplicateJob::UpdateDuplicateWebFolderContents(const std::string& src,
                                                    const std::string& wantedName,
                                                    const std::string& dstParent,
                                                    const std::string& existingName,
                                                    Guard& guard) {
  const bool considerCase = settings_.getBool("ConsiderCase");
  std::time_t now = std::time(nullptr);
  std::tm startMoment{};
  ::localtime_r(&now, &startMoment);
  auto webShort = [this](const std::string& path) {
    return dup::EventLog::webFolderShortForm(path, prefix_);
  };

  // The setting for capitals touches the duplicate's own top folder only,
  // never a folder below it that is named like the web folder.
  const bool top = dstParent == outputPath_;
  std::string dName = existingName;
  // The folder, held within the output folder: what is copied, renamed
  // and deleted there stays in it.
  platform::HeldFolder held;
  if (dName.empty()) {
    dName = wantedName;
    if (top && settings_.getBool("CapDupWebFolderName")) dName = text::toUpperAscii(wantedName);
    const std::string d = joinPath(dstParent, dName);
    if (int err = dup::holdWithin(outputPath_, d, true, held)) {
      entry("Could not create folder " + d + "/: " + dup::errorText(err));
      return;
    }
    entry("Created folder " + d + "/");
  } else if (considerCase && !top && dName != wantedName) {
    const std::string old = dName;
    platform::HeldFolder parent;
    int err = dup::holdWithin(outputPath_, dstParent, false, parent);
    if (!err) err = dup::renameEntry(parent, old, wantedName);
    if (err) {
      entry("Could not rename folder '" + old + "' in " + dstParent + " to '" + wantedName +
            "': " + dup::errorText(err));
    } else {
      dName = wantedName;
      entry("Renamed folder '" + old + "' in " + dstParent + " to '" + wantedName + "'.");
    }
  }
  const std::string d = joinPath(dstParent, dName);
  if (!held.ok())
    if (int err = dup::holdWithin(outputPath_, d, false, held)) return unreadableFolder(d, err);

  Listing source, dupl;
  if (int err = source.load(src, true, Listing::Side::Web)) return unreadableFolder(src, err);
  // Nor can a folder of the duplicate that cannot be read (or not wholly)
  // say which copies are missing: its optimized copies would be copied over.
  if (int err = dupl.load(d)) return unreadableFolder(d, err);

  for (std::size_t i = 0; i < source.entries.size(); ++i) {
    const Entry& e = source.entries[i];
    if (stopped()) return;
    progressValue(++CountedWebFolderItems_);
    const std::string srcPath = joinPath(src, e.name);
    // The name the item bears in the duplicate.
    const std::string& name = source.dupName(i);
    if (e.isFolder()) {
      if (name.empty()) {
        nameTaken(srcPath + "/", d, e.name + "/");
        continue;
      }
      const Entry* c = dupl.match(name, source);
      if (c && !c->isFolder()) {
        if (!removeInTheWay(held, *c, companionGoesWith(*c, source, paths_.CopyHiddenFiles)))
          continue;
        c = nullptr;
      }
      if (!descend(guard, e, [&] {
            UpdateDuplicateWebFolderContents(srcPath, name, d, c ? c->name : std::string(), guard);
          }))
        alert(kAlertUpdateNesting);
      continue;
    }
    if (!e.isFile()) continue;  // aliases are never copied nor followed
    if (hiddenThere(e) && !paths_.CopyHiddenFiles) continue;
    if (name.empty()) {
      nameTaken(srcPath, d, e.name);
      continue;
    }
    const Entry* c = dupl.match(name, source);
    if (c && c->isLink()) {
      // Nothing in the duplicate is a link; one found there is in the way.
      if (dup::removeFile(held, c->name) == 0) c = nullptr;
    }
    if (c && !c->isFile()) {
      if (!removeInTheWay(held, *c, companionGoesWith(*c, source, paths_.CopyHiddenFiles)))
        continue;
      c = nullptr;
    }
    const bool datesDiffer = c && !platform::sameTime(c->modified, e.modified, timePrecision_);
    const bool caseDiffers = c && !datesDiffer && considerCase && c->name != name;
    const std::string copyPath = joinPath(d, name);
    // The old copy takes the file's own name before anything is written
    // under that name, so it is replaced where it stands: on a disk that
    // ignores letter case both names are one file, and a copy under the new
    // name followed by the deletion of the old one would leave nothing. An
    // old copy that keeps its name (the rename failed) is left for the
    // clean-up, which deletes it only where it is a file of its own.
    auto takeOwnName = [&] {
      if (!c || c->name == name || dup::renameEntry(held, c->name, name) != 0) return;
      if (companionGoesWith(*c, source, paths_.CopyHiddenFiles))
        (void)dup::renameEntry(held, platform::appleDoublePath(c->name),
                               platform::appleDoublePath(name));
    };

    // Whether the run writes it, by its path below the web folder with the
    // names the duplicate gives, as the run names it.
    if (LeftForRun::optimizeRunWillWrite(
            settings_, RunPaths::duplicateRelPath(RunPaths::relativeTo(srcPath, webPath_)))) {
      if (c && !caseDiffers) {
        if (datesDiffer) {
          // The old copy stays until the run replaces it, under the file's
          // own name.
          if (considerCase) takeOwnName();
          needsOptimizing_ = true;
          entry("File to be optimized yet - " + webShort(srcPath));
        }
        continue;
      }
      // Missing, or only the letter case differs: copied under the file's
      // own name, dated apart so that the optimize run picks it up.
      takeOwnName();
      if (int err = dup::copyFile(srcPath, held, name, e.companion,
                                  LeftForRun::shiftedDate(e.modified, startMoment, timePrecision_))) {
        notCopied(srcPath, err);
        continue;
      }
      ++result_.filesCopied;
      needsOptimizing_ = true;
      entry("File to be optimized yet - " + webShort(srcPath));
      continue;
    }

    if (c && !datesDiffer && !caseDiffers) continue;
    const bool replacing = c != nullptr;
    takeOwnName();
    if (int err = dup::copyFile(srcPath, held, name, e.companion)) {
      entry((replacing ? "Could not replace file " : "Could not add file ") + copyPath + ": " +
            dup::errorText(err));
      continue;
    }
    ++result_.filesCopied;
    entry((replacing ? "Replaced file " : "Added file ") + copyPath);
  }
}

void DuplicateJob::CleanupDuplicateWebFolderFiles(const std::string& dupFolder,
                                                  const std::string& webFolder, Guard& guard) {
  cleanupPass(dupFolder, webFolder, false, guard);
}

void DuplicateJob::CleanupDuplicateWebFolderFolders(const std::string& dupFolder,
                                                    const std::string& webFolder, Guard& guard) {
  cleanupPass(dupFolder, webFolder, true, guard);
}

// One clean-up pass over a folder of the duplicate and its counterpart in
// the web folder ("" for none), from the last entry to the first, so a
// deletion shifts nothing still to come. The file pass deletes orphaned
// files; the folder pass deletes empty orphaned folders, so each pass peels
// off one level of an orphaned tree.
void DuplicateJob::cleanupPass(const std::string& dupFolder, const std::string& webFolder,
                               bool folders, Guard& guard) {
  Listing dupl, web;
  // A folder of the web folder that cannot be read (or not wholly) tells
  // nothing of what its counterpart may keep: that is left as it is.
  if (!webFolder.empty())
    if (int err = web.load(webFolder, false, Listing::Side::Web))
      return unreadableFolder(webFolder, err);
  dupl.load(dupFolder, false);
  // Held within the output folder: nothing is deleted where a link leads.
  platform::HeldFolder held;
  if (int err = dup::holdWithin(outputPath_, dupFolder, false, held))
    return unreadableFolder(dupFolder, err);
  const bool copiesHidden = paths_.CopyHiddenFiles;
  bool unlocked = false;
  auto unlockOnce = [&] {
    if (!unlocked) dup::unlock(dupFolder);
    unlocked = true;
  };
  // A folder belongs in the duplicate only where the web folder has one;
  // true when it was deleted.
  auto orphanFolder = [&](const Entry& e, const Entry* w) {
    if (w && w->isFolder()) return false;
    unlockOnce();
    const std::string path = joinPath(dupFolder, e.name);
    const bool alias = w && w->isLink();
    const int err = dup::removeEmptyFolder(held, e.name);
    if (err == 0) {
      ++result_.itemsDeleted;
      entry((alias ? "Deleted folder alias " : "Deleted orphaned folder ") + path + "/");
      return true;
    }
    if (err != ENOTEMPTY && err != EEXIST)
      entry("Could not delete orphaned folder " + path + "/: " + dup::errorText(err));
    return false;
  };
  // A file stays where the web folder holds a file of its name that the job
  // copies; every other one is an orphan, hidden or not.
  auto orphanFile = [&](const Entry& e, const Entry* w) {
    if (e.isFile() && w && w->isFile() && (!e.hidden() || copiesHidden)) return;
    unlockOnce();
    const std::string path = joinPath(dupFolder, e.name);
    const bool silent = (e.hidden() && !copiesHidden) || dup::isOwnTemporary(e.name);
    const bool alias = w && w->isLink();
    if (int err = dup::removeFile(held, e.name, companionGoesWith(e, web, copiesHidden))) {
      if (!silent)
        entry((alias ? "Could not delete file alias " : "Could not delete orphaned file ") + path +
              ": " + dup::errorText(err));
      return;
    }
    ++result_.itemsDeleted;
    if (!silent) entry((alias ? "Deleted file alias " : "Deleted orphaned file ") + path);
  };
  for (auto it = dupl.entries.rbegin(); it != dupl.entries.rend(); ++it) {
    const Entry& e = *it;
    if (stopped()) return;
    progressValue(++CountedDupWebFolderItems_);
    const Entry* w = web.read ? web.match(e.name, dupl) : nullptr;
    if (!e.isFolder()) {
      if (!folders) orphanFile(e, w);
      continue;
    }
    if (folders && orphanFolder(e, w)) continue;
    const std::string path = joinPath(dupFolder, e.name);
    const std::string counterpart = (w && w->isFolder()) ? joinPath(webFolder, w->name) : "";
    if (!descend(guard, e, [&] { cleanupPass(path, counterpart, folders, guard); }))
      alert(kAlertNesting);
  }
}

bool DuplicateJob::walkItems(const std::string& folder, std::string_view tooDeepAlert,
                             const std::function<void(const platform::WalkItem&)>& visit) {
  bool tooDeep = false;
  platform::TreeWalk walk;
  walk.detail = platform::ListDetail::Kinds;
  walk.visit = [&](const platform::WalkItem& item, std::string&) {
    if (stopped()) return platform::WalkStep::Stop;
    if (dup::isCompanion(item.folder, item.entry, item.siblings)) return platform::WalkStep::Next;
    visit(item);
    return item.canEnter ? platform::WalkStep::Enter : platform::WalkStep::Next;
  };
  walk.unreadable = [&](const std::string& at, const std::string&, const std::string& why) {
    if (why != platform::kTooDeep) return;
    tooDeep = true;
    if (!tooDeepAlert.empty()) alertOnce(tooDeepAlert, at);
  };
  platform::walkTree(folder, "", walk);
  return !tooDeep;
}

void DuplicateJob::CountItems(const std::string& folder, long& target) {
  walkItems(folder, kAlertNesting, [&](const platform::WalkItem& item) {
    if (!item.entry.isLink()) ++target;
  });
}

void DuplicateJob::CountFiles(const std::string& folder, long& target) {
  walkItems(folder, kAlertNesting, [&](const platform::WalkItem& item) {
    if (!item.entry.isFolder() && !item.entry.isLink()) ++target;
  });
}

void DuplicateJob::CountWebFiles(const std::string& folder) {
  walkItems(folder, kAlertCountFiles, [&](const platform::WalkItem& item) {
    if (item.entry.isFolder() || item.entry.isLink()) return;
    progressValue(++CountedWebFolderFiles_);
    allFiles_.push_back(item.entry.name);
  });
}

// The deepest nesting of folders below folder (0 for none); -1 when it goes
// deeper than a walk may.
int DuplicateJob::CountLevels(const std::string& folder) {
  std::size_t deepest = 0;
  const bool ok = walkItems(folder, {}, [&](const platform::WalkItem& item) {
    if (item.canEnter) deepest = std::max(deepest, item.depth + 1);
  });
  return ok ? static_cast<int>(deepest) : -1;
}

void DuplicateJob::DeleteResForks(const std::string& folder) {
  const bool refresh = mode_ == DuplicateMode::Refresh;
  walkItems(folder, kAlertNesting, [&](const platform::WalkItem& item) {
    const platform::FolderEntry& e = item.entry;
    if (e.isFolder()) return;
    progressValue(++CountedWebFolderFiles_);
    const std::string path = item.path();
    if (!dup::hasCompanion(item.folder, e, item.siblings) &&
        ::lgetxattr(path.c_str(), platform::kResourceForkAttribute, nullptr, 0) <= 0)
      return;
    if (platform::resourceForkSize(path) == 0) return;
    Entry before;
    const bool dated = dup::statEntry(path, before);
    const platform::FileResult stripped = platform::stripResourceFork(path);
    if (dated) (void)dup::setModificationTime(path, before.modified);
    if (refresh) return;
    writeToEventLog_ = true;
    if (!text::containsBytes(log_, dup::EventLog::kMarker)) return;
    std::string line = stripped ? "Removed resource fork from " + path
                                : "Could not remove resource fork from " + path + ": " +
                                      stripped.error;
    line = dup::EventLog::duplicateShortForm(line, outputShort_);
    line.push_back('\n');
    append(line);
  });
}

// Brings one level of the backup copy in step with src: the folders of src
// and a reference copy of every web file (hidden ones only when they are
// copied) that has none yet, and nothing else, so a backup left from an
// earlier duplicate loses what the web folder no longer holds. A reference
// copy that is there stays as it is: it holds the size the file had when it
// was last handled, which smart handling by size compares with. An
// unexpected failure ends this level only.
void DuplicateJob::CreateBackupFolder(const std::string& src, const std::string& dstParent,
                                      const std::string& targetName, Guard& guard) {
  try {
    backupLevel(src, dstParent, targetName, guard);
  } catch (...) {
    alertOnce(kAlertBackupUnexpected, src);
  }
}

void DuplicateJob::backupLevel(const std::string& src, const std::string& dstParent,
                               const std::string& targetName, Guard& guard) {
  const std::string d = joinPath(dstParent, targetName);
  // Named in the alert from "Trimora Backup" on.
  const std::string shown = platform::kBackupFolderName + d.substr(backupFolder().size());
  auto failed = [&](int err, const std::string& what) { notWritten(err, what); };
  // Held within the backup folder: what is copied and pruned stays in it.
  platform::HeldFolder held;
  if (Entry there; dup::statEntry(d, there) && !there.isFolder() && !there.isLink())
    if (platform::HeldFolder parent; dup::holdWithin(backupFolder(), dstParent, false, parent) == 0)
      (void)dup::removeFile(parent, targetName);
  if (int err = dup::holdWithin(backupFolder(), d, true, held)) return failed(err, shown + "/");
  Listing source, copy;
  // A folder of the web folder that cannot be read, or not wholly, keeps
  // every reference copy it has.
  const int unread = source.load(src, false, Listing::Side::Web);
  if (unread) unreadableSource(src + "/", unread);
  copy.load(d, false);
  const auto& extensions = settings_.getList("FileExtensions");
  auto wanted = [&](const Entry& e) {
    if (e.isFolder()) return true;
    return e.isFile() && (!hiddenThere(e) || paths_.CopyHiddenFiles) &&
           GlobalThings::ThisFileOK(RunPaths::duplicateName(e.name), extensions);
  };
  auto referenceFor = [&](const Entry& e) -> const Entry* {
    auto it = source.byName.find(e.name);
    return it == source.byName.end() ? nullptr : &source.entries[it->second];
  };
  bool pruned = false;
  if (!unread) {
    for (const Entry& c : copy.entries) {
      const Entry* e = referenceFor(c);
      if (e && wanted(*e) && e->isFolder() == c.isFolder()) continue;
      const std::string path = joinPath(d, c.name);
      if (c.isFolder())
        (void)platform::removeTree(path);
      else
        (void)dup::removeFile(held, c.name, c.companion);
      pruned = true;
    }
  }
  if (pruned) copy.load(d, false);
  for (std::size_t i = 0; i < source.entries.size(); ++i) {
    const Entry& e = source.entries[i];
    if (stopped()) return;
    progressValue(++CountedWebFolderItems_);
    // Named as in the duplicate; an item that gets no name there has no
    // reference copy either.
    const std::string& name = source.dupName(i);
    if (name.empty()) continue;
    if (e.isFolder()) {
      if (!descend(guard, e, [&] { CreateBackupFolder(joinPath(src, e.name), d, name, guard); }))
        alertOnce(kAlertNesting, joinPath(src, e.name));
      continue;
    }
    if (!wanted(e)) continue;
    if (auto there = copy.byName.find(name);
        there != copy.byName.end() && copy.entries[there->second].isFile())
      continue;
    const std::string srcPath = joinPath(src, e.name);
    if (int err = dup::copyFile(srcPath, held, name, e.companion, 0, platform::WhenThere::Keep)) {
      // The rest of the folder still gets its reference copies.
      if (cannotBeRead(srcPath))
        unreadableSource(srcPath, err);
      else
        failed(err, joinPath(shown, name));
    }
  }
}

// Deletes folder and all it holds, bottom up; links are removed, never
// followed. A stop does not cut it short.
bool DuplicateJob::RemoveDuplicateWebFolder(const std::string& folder, bool countProgress) {
  dup::unlock(folder);
  std::vector<std::string> folders{folder};  // in walk order, emptied in reverse
  platform::TreeWalk walk;
  walk.detail = platform::ListDetail::Kinds;
  walk.visit = [&](const platform::WalkItem& item, std::string&) {
    const std::string path = item.path();
    if (item.canEnter) {
      dup::unlock(path);
      folders.push_back(path);
      return platform::WalkStep::Enter;
    }
    if (countProgress) progressValue(++CountedWebFolderItems_);
    if (::unlink(path.c_str()) == 0) ++result_.itemsDeleted;
    return platform::WalkStep::Next;
  };
  walk.unreadable = [&](const std::string&, const std::string&, const std::string& why) {
    if (why == platform::kTooDeep) alert(kAlertNesting);
  };
  platform::walkTree(folder, "", walk);
  bool removed = false;
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    removed = ::rmdir(it->c_str()) == 0;
    if (!removed) continue;
    if (countProgress) progressValue(++CountedWebFolderItems_);
    ++result_.itemsDeleted;
  }
  return removed;
}

}  // namespace trimora
