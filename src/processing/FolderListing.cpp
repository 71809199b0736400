/*
 * Reads one directory level, either into a sorted list with each item's kind, size and identity,
 * or just far enough to learn that something is there.
 */
#include "processing/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trimora {

FolderListing listFolder(const std::string& folder) {
  FolderListing out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    out.error = std::strerror(errno);
    return out;
  }
  const int fd = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    // Drops only "." and ".."; names such as ".a" or "..." stay.
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    FolderEntry entry;
    entry.name = n;
    struct stat st {};
    // If this lookup fails, the item is still listed, by name alone with all three kind flags
    // false.
    if (fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.isLink = S_ISLNK(st.st_mode);
      entry.isFolder = S_ISDIR(st.st_mode);
      entry.isFile = S_ISREG(st.st_mode);
      entry.size = static_cast<std::uint64_t>(st.st_size);
      entry.device = static_cast<std::uint64_t>(st.st_dev);
      entry.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    out.entries.push_back(std::move(entry));
  }
  closedir(dir);
  // readdir promises no order; comparing bytes puts "B" before "a".
  std::sort(out.entries.begin(), out.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  out.ok = true;
  return out;
}

bool folderHasItems(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened gives the same answer as an empty one.
  if (!dir) return false;
  bool any = false;
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    any = true;
    break;
  }
  closedir(dir);
  return any;
}

}  // namespace trimora
