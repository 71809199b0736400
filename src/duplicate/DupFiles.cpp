/*
 * Turns the platform layer's folder, rename and delete calls into operations that mostly report a
 * plain errno, with 0 for success. Listing pairs each "._name" file with the file it belongs to,
 * so callers see one entry carrying a flag instead of two. Deletions and renames work on a held
 * folder; the overloads taking a path first hold the folder concerned and then pass the work on.
 * The pairing relies on siblings being sorted by name.
 */
#include "duplicate/DupFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/ResourceFork.h"

namespace trimora::dup {

namespace {

// The length test leaves out a file named just "._", so cutting off two characters always yields a
// non-empty owner name.
bool forkName(const platform::FolderEntry& e) {
  return e.isFile() && e.name.size() > 2 && e.name.compare(0, 2, "._") == 0;
}

// Binary search, so siblings must be in byte order of name. The result points into that vector and
// lasts only as long as its elements stay put.
const platform::FolderEntry* sibling(const std::vector<platform::FolderEntry>& siblings,
                                     std::string_view name) {
  auto it = std::lower_bound(siblings.begin(), siblings.end(), name,
                             [](const platform::FolderEntry& e, std::string_view n) { return e.name < n; });
  return it != siblings.end() && it->name == name ? &*it : nullptr;
}

// The errno of r, or 0 when it went well; a failure the program named
// itself counts as an input/output error.
int errnoOf(const platform::FileResult& r) { return r ? 0 : (r.code ? r.code : EIO); }

}  // namespace

bool isCompanion(const std::string& folder, const platform::FolderEntry& item,
                 const std::vector<platform::FolderEntry>& siblings) {
  if (!forkName(item)) return false;
  const platform::FolderEntry* owner = sibling(siblings, std::string_view(item.name).substr(2));
  // The name tests run first, so a file is examined for AppleDouble data only when a possible
  // owner exists. With "a", "._a" and "._._a" present, "._a" can pair with "a", but "._._a" cannot
  // pair with "._a" and stays an ordinary file.
  return owner && owner->isFile() && !forkName(*owner) &&
         isAppleDoubleFile(platform::joinPath(folder, item.name));
}

bool hasCompanion(const std::string& folder, const platform::FolderEntry& item,
                  const std::vector<platform::FolderEntry>& siblings) {
  if (!item.isFile() || forkName(item)) return false;
  const platform::FolderEntry* fork = sibling(siblings, "._" + item.name);
  return fork && isCompanion(folder, *fork, siblings);
}

int listFolder(const std::string& folder, std::vector<Entry>& out, bool withTimes,
               std::vector<Entry>* companions) {
  out.clear();
  if (companions) companions->clear();
  platform::FolderListing listing = platform::listFolder(
      folder, withTimes ? platform::ListDetail::Full : platform::ListDetail::Kinds);
  if (!listing.ok()) return listing.error;
  const auto& items = listing.entries;
  std::vector<bool> fork(items.size(), false);
  // These views point into the names held by listing.entries, so the loop below must copy the
  // items, not move them out.
  std::unordered_set<std::string_view> owners;
  if (std::any_of(items.begin(), items.end(), forkName))
    for (std::size_t i = 0; i < items.size(); ++i)
      if (isCompanion(folder, items[i], items)) {
        fork[i] = true;
        owners.insert(std::string_view(items[i].name).substr(2));
      }
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    Entry e;
    static_cast<platform::FolderEntry&>(e) = items[i];
    if (fork[i]) {
      if (companions) companions->push_back(std::move(e));
      continue;
    }
    e.companion = e.isFile() && owners.count(e.name) != 0;
    out.push_back(std::move(e));
  }
  // A non-zero value here comes with a filled but partial list, unlike the early return above,
  // which leaves out empty.
  return listing.itemError;
}

bool statEntry(const std::string& path, Entry& out) { return platform::statEntry(path, out); }

int setModificationTime(const std::string& path, std::time_t when) {
  // The access time is given as it is rather than left out: a file system
  // in user space may take a time left out for now.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  struct timespec times[2];
  times[0] = st.st_atim;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  // The flag dates a link itself, matching the lstat above, which read the link's own access time.
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int holdWithin(const std::string& root, const std::string& path, bool make,
               platform::HeldFolder& out) {
  return errnoOf(platform::holdFolderWithin(
      root, path, make ? platform::OnTheWay::MadeReal : platform::OnTheWay::Found, out));
}

int removeFile(const platform::HeldFolder& folder, const std::string& name, bool withCompanion) {
  // The file goes first: if that fails, its companion is left untouched. A failure to remove the
  // companion afterwards is not reported.
  if (const int err = platform::removeIn(folder, name)) return err;
  if (withCompanion && isAppleDoubleFile(folder.through("._" + name)))
    (void)platform::removeIn(folder, "._" + name);
  return 0;
}

int removeFile(const std::string& path, bool withCompanion) {
  platform::HeldFolder folder;
  if (const int err = errnoOf(platform::holdFolder(platform::parentPath(path), folder))) return err;
  return removeFile(folder, platform::baseName(path), withCompanion);
}

int removeEmptyFolder(const platform::HeldFolder& folder, const std::string& name) {
  return platform::removeIn(folder, name, true);
}

void unlock(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  mode_t want = S_IWUSR | (S_ISDIR(st.st_mode) ? (S_IRUSR | S_IXUSR) : 0);
  // Only missing bits are added, and only for the owner: a folder with mode 0555 becomes 0755, a
  // file with 0444 becomes 0644. Failure is ignored, so the caller's later deletion reports the
  // outcome.
  if ((st.st_mode & want) != want && st.st_uid == ::geteuid())
    (void)::chmod(path.c_str(), (st.st_mode & 07777) | want);
}

int renameEntry(const platform::HeldFolder& folder, const std::string& from, const std::string& to) {
  return errnoOf(platform::renameIn(folder, from, to));
}

int renameEntry(const std::string& folder, const std::string& from, const std::string& to) {
  platform::HeldFolder held;
  if (const int err = errnoOf(platform::holdFolder(folder, held))) return err;
  return renameEntry(held, from, to);
}

bool isSingleName(std::string_view name) {
  // A zero byte is refused as well, because system calls would end the name there and act on a
  // shorter one.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace trimora::dup
