#include "processing/DuplicateTree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "app/Dialogs.h"
#include "app/RunObserver.h"
#include "platform/Files.h"
#include "processing/FolderListing.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora::DuplicateTree {

namespace fs = std::filesystem;

namespace {

using Visited = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// The child folder of dest for a source folder named name: the one of that
// name, or one differing in letter case only (renamed with considerCase),
// or a new one. "" when none could be made.
// Folders named like a sibling of the source (Linux tells "img" from "IMG")
// are never taken for another's case variant.
std::string childFolder(const std::string& dest, const std::string& name, bool considerCase,
                        bool create, const std::set<std::string>* siblings = nullptr) {
  const std::string exact = dest + name;
  if (platform::isDirectory(exact)) return exact + "/";
  FolderListing listing = listFolder(dest);
  for (const FolderEntry& e : listing.entries) {
    if (!e.isFolder || !text::equalsCI(e.name, name)) continue;
    if (siblings && siblings->count(e.name)) continue;
    if (!considerCase) return dest + e.name + "/";
    if (std::rename((dest + e.name).c_str(), exact.c_str()) == 0) return exact + "/";
    return dest + e.name + "/";
  }
  if (!create) return {};
  if (::mkdir(exact.c_str(), 0755) == 0 || platform::isDirectory(exact)) return exact + "/";
  return {};
}

void mirror(const std::string& source, const std::string& target, bool considerCase,
            Visited& visited) {
  FolderListing listing = listFolder(source);
  std::set<std::string> names;
  for (const FolderEntry& e : listing.entries)
    if (e.isFolder) names.insert(RunPaths::duplicateName(e.name));
  for (const FolderEntry& e : listing.entries) {
    if (!e.isFolder) continue;
    if (!visited.insert({e.device, e.inode}).second) continue;
    const std::string child =
        childFolder(target, RunPaths::duplicateName(e.name), considerCase, true, &names);
    if (child.empty()) continue;  // the function writing there reports it
    mirror(source + e.name + "/", child, considerCase, visited);
  }
}

void createMissing(const std::string& source, const std::string& target, std::stop_token& stop,
                   Visited& visited) {
  FolderListing listing = listFolder(source);
  for (const FolderEntry& e : listing.entries) {
    if (stop.stop_requested()) return;
    if (!e.isFolder || !visited.insert({e.device, e.inode}).second) continue;
    const std::string child = childFolder(target, RunPaths::duplicateName(e.name), false, true);
    if (!child.empty()) createMissing(source + e.name + "/", child, stop, visited);
  }
}

void copyMissing(const std::string& source, const std::string& target, CopyResult& result,
                 Visited& visited) {
  FolderListing listing = listFolder(source);
  for (const FolderEntry& e : listing.entries) {
    if (e.isFolder) {
      if (!visited.insert({e.device, e.inode}).second) continue;
      const std::string child = childFolder(target, RunPaths::duplicateName(e.name), false, true);
      if (child.empty()) {
        ++result.failed;
        continue;
      }
      copyMissing(source + e.name + "/", child, result, visited);
      continue;
    }
    if (!e.isFile || e.name.empty() || e.name.front() == '.') continue;
    const std::string to = target + RunPaths::duplicateName(e.name);
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) continue;
    std::error_code ec;
    fs::copy_file(source + e.name, to, fs::copy_options::skip_existing, ec);
    if (ec)
      ++result.failed;
    else
      ++result.copied;
  }
}

bool backupTree(const std::string& source, const std::string& target, std::stop_token& stop,
                Dialogs& dialogs, Visited& visited) {
  if (!platform::isDirectory(target) && !platform::makeDirectories(target)) {
    const int code = errno;
    MessageModule::Message(dialogs,
                           "An error of type " + std::to_string(code) +
                               " occurred while duplicating your web folder.",
                           "", "OK", 1);
    return false;
  }
  FolderListing listing = listFolder(source);
  for (const FolderEntry& e : listing.entries) {
    if (stop.stop_requested()) return true;
    if (!e.isFolder || !visited.insert({e.device, e.inode}).second) continue;
    backupTree(source + e.name + "/", target + RunPaths::duplicateName(e.name) + "/", stop,
               dialogs, visited);
  }
  return true;
}

}  // namespace

std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options) {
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
  Visited visited;
  mirror(source, top, options.considerCase, visited);
  return top;
}

void UpdateDuplicateWebfolderDir(const std::string& webFolder, const std::string& duplicateTop,
                                 std::stop_token stop) {
  const std::string top = RunPaths::asFolder(duplicateTop);
  if (!platform::isDirectory(top) && ::mkdir(top.c_str(), 0755) != 0) return;
  Visited visited;
  createMissing(RunPaths::asFolder(webFolder), top, stop, visited);
}

CopyResult UpdateDuplicateWFContents(const std::string& webFolder,
                                     const std::string& duplicateTop, RunObserver& observer) {
  CopyResult result;
  if (duplicateTop.empty()) return result;
  observer.progress(0, 0);
  observer.fileLabel("");
  observer.status("Updating your duplicate web folder - please wait");
  const std::string top = RunPaths::asFolder(duplicateTop);
  if (!platform::isDirectory(top) && ::mkdir(top.c_str(), 0755) != 0) {
    ++result.failed;
    return result;
  }
  Visited visited;
  copyMissing(RunPaths::asFolder(webFolder), top, result, visited);
  return result;
}

void CreateTempFolder(const std::string& webFolder, const std::string& backupFolder,
                      std::stop_token stop, Dialogs& dialogs) {
  if (backupFolder.empty()) return;
  Visited visited;
  backupTree(RunPaths::asFolder(webFolder), RunPaths::asFolder(backupFolder), stop, dialogs,
             visited);
}

bool referenceCopyWantsHandling(const std::string& sourcePath,
                                const std::string& backupFolder, const std::string& relPath) {
  const std::string copy = RunPaths::asFolder(backupFolder) + relPath;
  struct stat src {}, ref {};
  if (stat(sourcePath.c_str(), &src) != 0) return true;
  const bool same = stat(copy.c_str(), &ref) == 0 && S_ISREG(ref.st_mode) &&
                    ref.st_size == src.st_size;
  if (same) return false;
  platform::makeDirectories(platform::parentPath(copy));
  std::error_code ec;
  fs::copy_file(sourcePath, copy, fs::copy_options::overwrite_existing, ec);
  return true;
}

}  // namespace trimora::DuplicateTree
