#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <tuple>

#include "platform/FileCopy.h"
#include "platform/Folders.h"
#include "platform/ResourceFork.h"
#include "support/FileModesHold.h"
#include "support/NamedPipes.h"

namespace trimora::platform {
namespace {

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

std::string contentOf(const std::string& path) {
  std::string data;
  EXPECT_TRUE(readFile(path, data)) << path;
  return data;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  listDirectory(folder, names);
  return names;
}

TEST(Files, ANewFileGetsTheUmasksModeAndAReplacedOneKeepsItsOwn) {
  TempFolder tmp;
  const mode_t old = ::umask(027);
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "new.html", "a", Durability::Unsynced));
  EXPECT_EQ(modeOf(tmp.path() + "new.html"), 0640u);
  ASSERT_EQ(::chmod((tmp.path() + "new.html").c_str(), 0604), 0);
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "new.html", "bc", Durability::Unsynced));
  ::umask(old);
  EXPECT_EQ(modeOf(tmp.path() + "new.html"), 0604u);
  std::string data;
  ASSERT_TRUE(readFile(tmp.path() + "new.html", data));
  EXPECT_EQ(data, "bc");
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"new.html"}) << "no temporary is left";
}

TEST(Files, ReadingGivesTheWholeFileWhateverItsSizeSays) {
  TempFolder tmp;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536},
                                 std::size_t{3 << 20} + 7}) {
    SCOPED_TRACE(size);
    std::string data(size, 'a');
    for (std::size_t i = 0; i < size; i += 4093) data[i] = static_cast<char>('b' + i % 7);
    ASSERT_TRUE(writeFileAtomic(tmp.path() + "f", data, Durability::Unsynced));
    std::string read = "left over";
    ASSERT_TRUE(readFile(tmp.path() + "f", read));
    EXPECT_TRUE(read == data);
  }
  // A file that tells no size is read to its end.
  std::string status;
  ASSERT_TRUE(readFile("/proc/self/status", status));
  EXPECT_NE(status.find("\nPid:"), std::string::npos);
  EXPECT_FALSE(readFile(tmp.path() + "missing", status));
}

// What is no plain file (a named pipe, a socket) is refused at once, with
// its reason, by every reader: the file reader, the copier, the look for
// an AppleDouble companion. None waits for a writer.
TEST(Files, NoReaderWaitsOnANamedPipeOrASocket) {
  TempFolder tmp;
  const std::string pipe = tmp.path() + "pipe.html";
  ASSERT_TRUE(testing::makeNamedPipe(pipe));
  ASSERT_TRUE(testing::makeNamedPipe(tmp.path() + "._pipe.html"));
  const std::string socketPath = tmp.path() + "sock.html";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(makeDirectories(tmp.path() + "copies"));

  const bool ended = testing::endsWithoutWaitingOn({pipe, tmp.path() + "._pipe.html"}, [&] {
    for (const auto& [path, why] : {std::pair{pipe, "a named pipe, not a plain file"},
                                    std::pair{socketPath, "a socket, not a plain file"}}) {
      SCOPED_TRACE(path);
      std::string data = "left";
      const FileResult read = readFile(path, data);
      EXPECT_FALSE(read);
      EXPECT_EQ(read.error, why);
      EXPECT_EQ(data, "left");
      EXPECT_EQ(plainFileAt(path).error, why);
      EXPECT_NE(copyFile(path, tmp.path() + "copies", "x.html"), 0);
    }
    EXPECT_EQ(resourceForkSize(pipe), 0u);
  });
  EXPECT_TRUE(ended) << "a reader waited on the named pipe";
  EXPECT_FALSE(exists(tmp.path() + "copies/x.html"));
  std::string none;
  EXPECT_EQ(readFile(tmp.path(), none).code, EISDIR);
  ::close(sock);
}

TEST(Files, AFolderFoundInsideTheRootIsLookedAtAgainBeforeEachWrite) {
  TempFolder tmp;
  const std::string root = tmp.path() + "out/";
  const std::string outside = tmp.path() + "elsewhere/";
  ASSERT_TRUE(makeDirectories(root + "site"));
  ASSERT_TRUE(makeDirectories(outside));
  FoldersWithin found;
  ASSERT_TRUE(writeFileWithin(root, root + "site/a.html", "a", &found));
  ASSERT_TRUE(writeFileWithin(root, root + "site/b.html", "b", &found));
  ASSERT_TRUE(writeFileWithin(root, root + "site/new/c.html", "c", &found)) << "made on the way";

  // The folder found before is now a link leading outside the root.
  ASSERT_EQ(std::rename((root + "site").c_str(), (root + "moved").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (root + "site").c_str()), 0);
  const FileResult r = writeFileWithin(root, root + "site/d.html", "d", &found);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error.rfind("the folder lies outside ", 0), 0u) << r.error;
  EXPECT_FALSE(makeFolderWithin(root, root + "site/e.html", &found));
  EXPECT_TRUE(namesIn(outside).empty());

  // Folders are found side by side from several workers, which make and
  // then replace files of one folder, one change of it at a time.
  FoldersWithin shared;
  auto name = [&](int w, int i) { return root + "moved/w" + std::to_string(w) + "-" + std::to_string(i) + ".html"; };
  for (const bool replacing : {false, true}) {
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&, w] {
        for (int i = 0; i < 20; ++i)
          EXPECT_TRUE(writeFileWithin(root, name(w, i), replacing ? name(w, i) : "x", &shared));
      });
    for (std::thread& t : workers) t.join();
  }
  EXPECT_EQ(namesIn(root + "moved").size(), 2u + 1u + 80u) << "no temporary file is left";
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 20; ++i) {
      std::string data;
      ASSERT_TRUE(readFile(name(w, i), data));
      EXPECT_EQ(data, name(w, i));
    }
}

// A folder is reached from the top of its tree without following a link:
// one on the way is refused, or, where the tree's folders are the
// program's own, replaced by a folder; nothing outside the top is held,
// whatever the path says; the top itself may be named through a link.
TEST(Files, AFolderWithinATreeIsReachedWithoutALink) {
  TempFolder tmp;
  const std::string root = tmp.path() + "out/";
  ASSERT_TRUE(makeDirectories(root + "site/sub"));
  ASSERT_TRUE(makeDirectories(tmp.path() + "elsewhere/sub"));
  ASSERT_EQ(::symlink((tmp.path() + "elsewhere").c_str(), (root + "link").c_str()), 0);
  ASSERT_EQ(::symlink(root.c_str(), (tmp.path() + "to-out").c_str()), 0);
  struct Case {
    std::string root, folder;
    OnTheWay onTheWay;
    bool held;
  } const cases[] = {
      {root, root + "site/sub", OnTheWay::Found, true},
      {root, root, OnTheWay::Found, true},
      {tmp.path() + "to-out/", root + "site/sub", OnTheWay::Found, true},  // below its canonical form
      {root, root + "link/sub", OnTheWay::Found, false},
      {root, root + "link/sub", OnTheWay::MadeMissing, false},
      {root, root + "site/../link/sub", OnTheWay::MadeReal, false},
      {root, tmp.path() + "elsewhere/sub", OnTheWay::MadeReal, false},
      {root, root + "site/new/deeper", OnTheWay::Found, false},
      {root, root + "site/new/deeper", OnTheWay::MadeMissing, true},
      {root, root + "link/sub", OnTheWay::MadeReal, true},  // the link gives way to a folder
  };
  for (const Case& c : cases) {
    HeldFolder held;
    EXPECT_EQ(bool(holdFolderWithin(c.root, c.folder, c.onTheWay, held)), c.held) << c.folder;
    EXPECT_EQ(held.ok(), c.held) << c.folder;
  }
  struct stat st {};
  ASSERT_EQ(::lstat((root + "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(namesIn(tmp.path() + "elsewhere"), std::vector<std::string>{"sub"});
}

// The folder a writer found is held: a link put in its place before the
// write (here by the seam every held write passes) leads nowhere the
// write goes, whether it makes a file, replaces one or copies one.
TEST(Files, AWriteLandsInTheFolderItHeldWhateverTakesItsPlace) {
  TempFolder tmp;
  const std::string root = tmp.path() + "out/";
  const std::string outside = tmp.path() + "web/";
  ASSERT_TRUE(makeDirectories(outside));
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "page.html", "copied"));
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> write;
    const char* expected;
  } const cases[] = {
      {"a new file", [&](const std::string& at) { return bool(writeFileWithin(root, at + "a.html", "new")); }, "new"},
      {"a file replaced",
       [&](const std::string& at) { return bool(writeFileWithin(root, at + "old.html", "replaced")); },
       "replaced"},
      {"a copy",
       [&](const std::string& at) {
         HeldFolder held;
         return holdFolderWithin(root, at, OnTheWay::Found, held) &&
                copyFile(tmp.path() + "page.html", held, "old.html", false) == 0;
       },
       "copied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(removeTree(root));
    ASSERT_TRUE(makeDirectories(root + "site"));
    ASSERT_TRUE(writeFileAtomic(root + "site/old.html", "old"));
    bool swapped = false;
    setHeldWriteSeam([&](const std::string& folder) {
      if (swapped || folder != root + "site/") return;
      swapped = true;
      ASSERT_EQ(std::rename((root + "site").c_str(), (root + "moved").c_str()), 0);
      ASSERT_EQ(::symlink(outside.c_str(), (root + "site").c_str()), 0);
    });
    EXPECT_TRUE(c.write(root + "site/"));
    setHeldWriteSeam({});
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(namesIn(outside).empty()) << "written where the link leads";
    const std::string name = std::string(c.what) == std::string("a new file") ? "a.html" : "old.html";
    EXPECT_EQ(contentOf(root + "moved/" + name), c.expected);
  }
}

// A duplicate's file that holds the data already is left as it is: a run
// over an unchanged site writes nothing (replacing a file frees its room,
// which on a disk told of every freed block waits for the disk). A file of
// other data, of another length or of another name as well is replaced.
TEST(Files, AFileThatHoldsTheDataAlreadyIsNotWrittenAgain) {
  TempFolder tmp;
  const std::string root = tmp.path();
  const std::string big(200000, 'x');  // read in more than one piece
  struct Case {
    std::string before, after;
    bool linked;
    bool kept;
  } const cases[] = {
      {"same text", "same text", false, true},
      {big, big, false, true},
      {"", "", false, true},
      {"same text", "sane text", false, false},
      {big, big.substr(1) + "y", false, false},
      {"same text", "same text and more", false, false},
      {"same text and more", "same text", false, false},
      {"same text", "same text", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = root + "p" + std::to_string(++n) + ".html";
    ASSERT_TRUE(writeFileAtomic(path, c.before));
    if (c.linked) {
      ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
    }
    struct stat before {}, after {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
      FoldersWithin found;
      ASSERT_TRUE(writeFileWithin(root, path, c.after, &found));
    }
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(contentOf(path), c.after) << n;
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept) << n;
  }
}

std::size_t openDescriptors() { return namesIn("/proc/self/fd/").size(); }

TEST(Files, TheFilesReplacedAreAllLetGoOfWhenTheFoldersAreDoneWith) {
  TempFolder tmp;
  const std::string root = tmp.path();
  auto name = [&](int i) { return root + "p" + std::to_string(i) + ".html"; };
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(writeFileAtomic(name(i), "old"));
  const std::size_t before = openDescriptors();
  {
    FoldersWithin found;
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(writeFileWithin(root, name(i), "new " + name(i), &found));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(contentOf(name(i)), "new " + name(i));
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(namesIn(root).size(), 40u) << "no temporary file is left";
}

TEST(Files, OverwritingAUserFileKeepsModeLabelAndLinksAndAdvancesTheDate) {
  TempFolder tmp;
  const std::string file = tmp.path() + "a.html";
  ASSERT_TRUE(writeFileAtomic(file, "old"));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const bool labels = ::setxattr(file.c_str(), "user.xdg.tags", "red", 3, 0) == 0;
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);

  ASSERT_TRUE(overwriteFile(file, "new"));
  EXPECT_EQ(contentOf(file), "new");
  EXPECT_EQ(modeOf(file), 0640u);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000000000);
  if (labels) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.xdg.tags", value, sizeof value), 3);
    EXPECT_STREQ(value, "red");
  }

  // Through a link (and a link to it) the file is written; the links stay.
  ASSERT_EQ(::symlink(file.c_str(), (tmp.path() + "l.html").c_str()), 0);
  ASSERT_EQ(::symlink("l.html", (tmp.path() + "ll.html").c_str()), 0);
  ASSERT_TRUE(overwriteFile(tmp.path() + "ll.html", "via link"));
  EXPECT_EQ(contentOf(file), "via link");
  for (const char* link : {"l.html", "ll.html"}) {
    struct stat lst;
    ASSERT_EQ(::lstat((tmp.path() + link).c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode)) << link;
  }
  // A missing file is made only where allowed.
  EXPECT_TRUE(overwriteFile(tmp.path() + "new.html", "n", {.missingOk = true, .within = {}}));
  EXPECT_EQ(contentOf(tmp.path() + "new.html"), "n");
  EXPECT_EQ(namesIn(tmp.path()).size(), 4u) << "no temporary is left";
}

// A file of two names (a hard link, as a deployment tool or a backup of
// links leaves them) stays one file: both names show the new text.
TEST(Files, OverwritingAHardLinkedFileKeepsItOneFile) {
  TempFolder tmp;
  const std::string file = tmp.path() + "a.html", other = tmp.path() + "b.html";
  ASSERT_TRUE(writeFileAtomic(file, "the old text, longer than the new"));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ASSERT_TRUE(overwriteFile(other, "new"));
  for (const std::string& name : {file, other}) {
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino) << name;
    EXPECT_EQ(st.st_nlink, 2u) << name;
    EXPECT_EQ(contentOf(name), "new") << name;
  }
  EXPECT_EQ(modeOf(file), 0640u);
  EXPECT_EQ(namesIn(tmp.path()).size(), 2u) << "no copy is left";
  // In a folder that takes no new file: written in place all the same.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0555), 0);
  {
    trimora::testing::FileModesHold asUser;
    EXPECT_TRUE(overwriteFile(file, "newer"));
  }
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  EXPECT_EQ(contentOf(other), "newer");
}

// A user's file keeps its owner and group. Where this user may not give a
// new file those (another user's file that it may write), or the folder
// takes no new file, the file is written over in place: the same file.
TEST(Files, OverwritingKeepsTheOwnerOrWritesTheFileInPlace) {
  TempFolder tmp;
  const auto identity = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::tuple{st.st_ino, st.st_uid, st.st_gid, st.st_mode & 07777};
  };
  if (::geteuid() != 0) {
    const std::string file = tmp.path() + "a.html";
    ASSERT_TRUE(writeFileAtomic(file, "old"));
    const auto before = identity(file);
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0555), 0);
    EXPECT_TRUE(overwriteFile(file, "new"));
    ::chmod(tmp.path().c_str(), 0755);
    EXPECT_EQ(contentOf(file), "new");
    EXPECT_EQ(identity(file), before);
    GTEST_SKIP() << "another user's file needs root to make";
  }
  // Root writes another user's file: the owner stays.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  ASSERT_TRUE(makeDirectories(tmp.path() + "open"));
  ASSERT_EQ(::chmod((tmp.path() + "open").c_str(), 0777), 0);
  const std::string theirs = tmp.path() + "theirs.html", shared = tmp.path() + "open/shared.html";
  for (const std::string& f : {theirs, shared}) {
    ASSERT_TRUE(writeFileAtomic(f, "old"));
    ASSERT_EQ(::chown(f.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
  }
  ASSERT_TRUE(overwriteFile(theirs, "by root"));
  EXPECT_EQ(contentOf(theirs), "by root");
  EXPECT_EQ(std::get<1>(identity(theirs)), 4321u);
  EXPECT_EQ(std::get<2>(identity(theirs)), 4322u);
  EXPECT_EQ(std::get<3>(identity(theirs)), 0666u);
  // Another user who may write both: in a folder that takes no new file of
  // theirs, and in one that does but where the owner cannot be kept.
  const auto sharedBefore = identity(shared);
  const auto inPlace = identity(theirs);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    ::_exit(overwriteFile(theirs, "by nobody") && overwriteFile(shared, "by nobody") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contentOf(theirs), "by nobody");
  EXPECT_EQ(contentOf(shared), "by nobody");
  EXPECT_EQ(identity(theirs), inPlace);
  EXPECT_EQ(identity(shared), sharedBefore);
  EXPECT_EQ(namesIn(tmp.path() + "open").size(), 1u) << "no temporary is left";
}

TEST(Files, AUserFileThatMayNotBeWrittenIsLeftAsItIs) {
  TempFolder tmp;
  const std::string dir = tmp.path();
  ASSERT_TRUE(makeDirectories(dir + "out/site"));
  const std::string locked = dir + "locked.html";
  ASSERT_TRUE(writeFileAtomic(locked, "locked"));
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);  // root may write it, but its owner may not
  const std::string outside = dir + "web.html";
  ASSERT_TRUE(writeFileAtomic(outside, "web"));
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "out/site/linked.html").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "gone.html").c_str(), (dir + "dangling.html").c_str()), 0);
  ASSERT_EQ(::symlink("loop.html", (dir + "loop.html").c_str()), 0);
  ASSERT_EQ(::symlink(locked.c_str(), (dir + "tolocked.html").c_str()), 0);

  struct Case {
    std::string path;
    OverwriteRules rules;
    std::string why;  // the start of the reason
  };
  const Case cases[] = {
      {locked, {}, "The file " + locked + " is locked"},
      {dir + "tolocked.html", {}, "The file " + dir + "tolocked.html is locked"},
      {dir + "dangling.html", {.missingOk = true, .within = {}}, "The link " + dir + "dangling.html leads to no file"},
      {dir + "loop.html", {.missingOk = true, .within = {}}, "The link " + dir + "loop.html leads to no file"},
      {dir + "out/site/linked.html", {.within = dir + "out/"}, "The file " + dir + "out/site/linked.html lies outside"},
      {dir + "out/site", {.missingOk = true, .within = {}}, dir + "out/site is a folder"},
      {dir + "missing.html", {}, "The file " + dir + "missing.html does not exist"},
      {dir + "no/such/folder.html", {.missingOk = true, .within = {}}, "The file " + dir + "no/such/folder.html does not exist"},
      {"", {}, "No file is open"},
  };
  for (const Case& c : cases) {
    const FileResult r = overwriteFile(c.path, "new", c.rules);
    EXPECT_FALSE(r) << c.path;
    EXPECT_EQ(r.error.rfind(c.why, 0), 0u) << r.error;
  }
  EXPECT_EQ(contentOf(locked), "locked");
  EXPECT_EQ(modeOf(locked), 0444u);
  EXPECT_EQ(contentOf(outside), "web");
  struct stat st;
  for (const char* link : {"dangling.html", "loop.html", "out/site/linked.html"}) {
    ASSERT_EQ(::lstat((dir + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_FALSE(exists(dir + "missing.html"));
  EXPECT_FALSE(exists(dir + "gone.html"));
}

TEST(Files, AFileIsLockedForAUserWhoMayNotWriteIt) {
  TempFolder tmp;
  const std::string file = tmp.path() + "a.html";
  ASSERT_TRUE(writeFileAtomic(file, "a"));
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_FALSE(isLocked(file));
  EXPECT_FALSE(isLocked(tmp.path() + "missing.html"));
  if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  // Root's file, writable by its owner only, seen by another user.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);  // the folder would let a rename replace it
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    ::_exit(isLocked(file) && !overwriteFile(file, "b") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contentOf(file), "a");
}

}  // namespace
}  // namespace trimora::platform

namespace trimora::platform {
namespace {

TEST(Files, ACaseOnlyRenameNeverReplacesAFileOfItsOwn) {
  // On a disk that keeps letter case apart, "page.html" is another file:
  // the rename by way of a name of its own is undone, and both stay.
  TempFolder tmp;
  const std::string a = tmp.path() + "Page.html", b = tmp.path() + "page.html";
  ASSERT_TRUE(writeFileAtomic(a, "A", Durability::Unsynced));
  ASSERT_TRUE(writeFileAtomic(b, "B", Durability::Unsynced));
  const FileResult r = renameNoReplace(a, b);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.code, EEXIST);
  EXPECT_EQ(namesIn(tmp.path()).size(), 2u);
  std::string data;
  ASSERT_TRUE(readFile(a, data));
  EXPECT_EQ(data, "A");

  ASSERT_EQ(::unlink(b.c_str()), 0);
  EXPECT_TRUE(renameNoReplace(a, b));
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"page.html"});
}

TEST(Files, AFileOfTheLongestNameCanBeReplacedRenamedAndCopied) {
  // The temporary names beside a file are short whatever the file's own
  // name: a name of 255 bytes is written over, renamed in its letter case,
  // overwritten as a user's file and copied over, and nothing is left.
  TempFolder tmp;
  const std::string name = std::string(250, 'a') + ".html";
  const std::string path = tmp.path() + name;
  ASSERT_TRUE(writeFileAtomic(path, "one", Durability::Unsynced));
  ASSERT_TRUE(writeFileAtomic(path, "two", Durability::Unsynced)) << "replacing it";
  EXPECT_EQ(contentOf(path), "two");
  ASSERT_TRUE(overwriteFile(path, "three"));
  EXPECT_EQ(contentOf(path), "three");
  const std::string upper = tmp.path() + std::string(250, 'A') + ".html";
  ASSERT_TRUE(renameNoReplace(path, upper));
  ASSERT_TRUE(makeDirectories(tmp.path() + "copy"));
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "copy/" + name, "old", Durability::Unsynced));
  EXPECT_EQ(copyFile(upper, tmp.path() + "copy", name), 0);
  EXPECT_EQ(contentOf(tmp.path() + "copy/" + name), "three");
  EXPECT_EQ(namesIn(tmp.path() + "copy"), std::vector<std::string>{name});
  std::vector<std::string> left = namesIn(tmp.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{std::string(250, 'A') + ".html", "copy"}));

  std::string made;
  const int fd = openTemporaryBeside(path, made);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(isOwnTemporary(baseName(made))) << made;
  EXPECT_LE(baseName(made).size(), 32u);
}

TEST(FileCopy, ACopyThatKeepsWhatIsThereLeavesNothingOfItsOwn) {
  TempFolder tmp;
  const std::string src = tmp.path() + "src/a.png", dst = tmp.path() + "dst/";
  ASSERT_TRUE(makeDirectories(dst));
  ASSERT_TRUE(makeDirectories(tmp.path() + "src"));
  ASSERT_TRUE(writeFileAtomic(src, "new", Durability::Unsynced));
  ASSERT_TRUE(writeFileAtomic(dst + "a.png", "optimized", Durability::Unsynced));
  EXPECT_EQ(copyFile(src, dst, "a.png", true, 0, WhenThere::Keep), 0);
  std::string data;
  ASSERT_TRUE(readFile(dst + "a.png", data));
  EXPECT_EQ(data, "optimized");
  EXPECT_EQ(namesIn(dst), std::vector<std::string>{"a.png"}) << "no temporary copy is left";

  EXPECT_EQ(copyFile(src, dst, "b.png", true, 0, WhenThere::Keep), 0);
  ASSERT_TRUE(readFile(dst + "b.png", data));
  EXPECT_EQ(data, "new");
  EXPECT_EQ(copyFile(src, dst, "a.png"), 0);
  ASSERT_TRUE(readFile(dst + "a.png", data));
  EXPECT_EQ(data, "new") << "by default the copy replaces";
}

}  // namespace
}  // namespace trimora::platform
