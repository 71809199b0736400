// The duplicate stays a true copy of the web folder through seeded rounds of
// random changes, each followed by a synchronize job (or a refresh, or a
// duplicate built again over an old backup copy), some of them stopped or
// killed midway and run again; in some synchronize rounds a folder of the
// web folder cannot be read. After every round the duplicate holds exactly
// what the rules say (a folder that could not be read keeps its copy as it
// was), the web folder is as it was, and nothing outside the output and
// backup folders changed.
//
// TRIMORA_DUP_SOAK=N runs N seeds a setting instead of two.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "app/GlobalThings.h"
#include "duplicate/DupFixture.h"
#include "platform/CaseFreeLookup.h"
#include "platform/Folders.h"
#include "support/ListingFaults.h"
#include "text/Text.h"

namespace trimora::testing {

namespace {

// One item of a tree, as lstat sees it: links are never followed.
struct Node {
  char kind = 'o';  // 'f' file, 'd' folder, 'l' link (data: its target), 'o' other
  std::string data;
  std::time_t mtime = 0;
  bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>;  // by path below the tree's top

void scan(const std::string& top, const std::string& rel, Tree& out) {
  std::vector<std::string> names;
  if (!platform::listDirectory(platform::joinPath(top, rel), names)) return;
  for (const auto& name : names) {
    const std::string r = rel.empty() ? name : rel + "/" + name;
    const std::string path = platform::joinPath(top, r);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    Node n;
    if (S_ISDIR(st.st_mode)) {
      n.kind = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      n.kind = 'l';
      char buf[4096];
      const ssize_t len = ::readlink(path.c_str(), buf, sizeof buf);
      n.data.assign(buf, len > 0 ? static_cast<std::size_t>(len) : 0);
    } else if (S_ISREG(st.st_mode)) {
      n.kind = 'f';
      n.mtime = st.st_mtim.tv_sec;
      (void)platform::readFile(path, n.data);
    }
    out[r] = n;
    if (n.kind == 'd') scan(top, r, out);
  }
}

Tree snapshot(const std::string& top) {
  Tree t;
  scan(top, "", t);
  return t;
}

// The first difference between two trees, "" when they are equal.
std::string difference(const Tree& expected, const Tree& actual) {
  for (const auto& [path, node] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) return "missing " + path;
    if (!(it->second == node)) return "changed " + path;
  }
  for (const auto& [path, node] : actual)
    if (!expected.count(path)) return "unexpected " + path;
  return {};
}

const std::string kFork = std::string("\x00\x05\x16\x07", 4) + "fork";

std::string baseOf(const std::string& rel) {
  const auto slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}
std::string folderOf(const std::string& rel) {
  const auto slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
}
bool hiddenName(const std::string& rel) { return baseOf(rel).front() == '.'; }

std::string trimBlanks(const std::string& name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return name;
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// "._name" beside a file "name", holding AppleDouble data: that file's fork
// (a fork has none of its own).
bool isCompanion(const Tree& web, const std::string& rel) {
  const std::string name = baseOf(rel);
  if (name.size() <= 2 || name.compare(0, 2, "._") != 0) return false;
  if (name.size() > 4 && name.compare(2, 2, "._") == 0) return false;
  auto owner = web.find(folderOf(rel) + name.substr(2));
  const Node& self = web.at(rel);
  return owner != web.end() && owner->second.kind == 'f' && self.data.compare(0, 4, kFork, 0, 4) == 0;
}

// The path each item of a web tree has in the duplicate, "" for one that
// has none there: in a folder, of the items whose names differ only in
// blanks at their ends, the one whose name needs none removed keeps the
// name, else the first in byte order; the others, and all they hold, stay
// out. Companions are left out: they go with their file.
std::map<std::string, std::string> dupPaths(const Tree& web) {
  std::map<std::string, std::vector<std::string>> children;  // folder -> names
  for (const auto& [rel, n] : web)
    if (!isCompanion(web, rel)) children[folderOf(rel)].push_back(baseOf(rel));
  std::map<std::string, std::string> nameIn;  // rel -> its name in the duplicate
  for (auto& [folder, names] : children) {
    std::sort(names.begin(), names.end());
    const std::set<std::string> all(names.begin(), names.end());
    std::set<std::string> claimed;
    for (const std::string& name : names) {
      const std::string t = trimBlanks(name);
      const bool keeps = t == name || (!all.count(t) && claimed.insert(t).second);
      nameIn[folder + name] = keeps ? t : "";
    }
  }
  std::map<std::string, std::string> out;
  for (const auto& [rel, n] : web) {  // parents before their items
    if (!nameIn.count(rel)) continue;
    const std::string parent = folderOf(rel);
    const std::string at = parent.empty() ? "" : out[parent.substr(0, parent.size() - 1)];
    out[rel] = nameIn[rel].empty() || (!parent.empty() && at.empty())
                   ? std::string()
                   : (at.empty() ? "" : at + "/") + nameIn[rel];
  }
  return out;
}

}  // namespace

struct Setting {
  bool hidden;
  bool capitals;
};

class Consistency : public DupTree, public ::testing::WithParamInterface<Setting> {
 protected:
  void SetUp() override {
    DupTree::SetUp();
    settings = Settings::defaults();
    settings.set("CapDupWebFolderName", GetParam().capitals);
    copyHidden = GetParam().hidden;
    outside = root + "outside/";
    file(outside + "page.html", "outside");
    folder(outside + "deep/er");
  }

  std::string dupTop() const {
    const std::string name = platform::findChildCaseFree(output, webName);
    return name.empty() ? std::string() : output + name + "/";
  }
  std::string backupTop() const { return prefs + "Trimora Backup/" + webName + "/"; }

  // Everything but the output and backup folders.
  Tree world() const {
    Tree t = snapshot(root);
    for (auto it = t.begin(); it != t.end();) {
      const std::string& p = it->first;
      const bool ours = p.rfind("Desktop/Rerozovar Output", 0) == 0 ||
                        p.rfind("config/Trimora/Trimora Backup", 0) == 0;
      it = ours ? t.erase(it) : std::next(it);
    }
    return t;
  }

  // By the file's path in the duplicate.
  bool webFile(const std::string& dupRel) const {
    return GlobalThings::ThisFileOK(dupRel, settings.getList("FileExtensions"));
  }

  // --- the web folder's changes ---

  std::mt19937 rng;
  std::time_t clock = kOld + 1000;
  std::vector<std::string> done;  // the mutations of the run, for the trace

  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  }
  int chance(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::string newName(bool folderName) {
    static const std::vector<std::string> stems = {"a", "b", "Page", "page", "img", "Img", "x", ".h", ".git", "news",
                                                   " a", "b ", " page ", " img", " .h"};
    static const std::vector<std::string> exts = {".html", ".css", ".txt", ".pdf", "", ".html ", ".css  ",
                                                  ".php3", ".aspx"};
    return pick(stems) + (folderName ? std::string() : pick(exts));
  }
  std::vector<std::string> itemsOf(char kind) {
    std::vector<std::string> out;
    for (const auto& [p, n] : snapshot(web))
      if (n.kind == kind) out.push_back(p);
    return out;
  }
  std::string someFolder() {
    auto folders = itemsOf('d');
    folders.push_back("");
    return pick(folders);
  }
  void write(const std::string& rel, const std::string& data, std::time_t when) {
    file(web + rel, data, when);
  }
  std::string content(std::size_t size) {
    std::string s(size, ' ');
    for (auto& c : s) c = static_cast<char>('a' + chance(26));
    return s;
  }

  void mutate() {
    const auto files = itemsOf('f');
    const auto folders = itemsOf('d');
    clock += 7;
    switch (chance(15)) {
      case 0:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          write(f, content(read(web + f).size()), clock);
          done.push_back("edit, same size: " + f);
        }
        return;
      case 1:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          write(f, read(web + f) + content(1 + chance(40)), clock);
          done.push_back("edit, new size: " + f);
        }
        return;
      case 2:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          ASSERT_EQ(dup::setModificationTime(web + f, mtime(web + f) - 86400), 0);
          done.push_back("date moved back: " + f);
        }
        return;
      case 3:
      case 4: {
        const std::string f = someFolder();
        const std::string rel = (f.empty() ? "" : f + "/") + newName(false);
        if (exists(web + rel)) return;
        write(rel, content(chance(30)), clock);
        done.push_back("added file " + rel);
        return;
      }
      case 5: {
        const std::string f = someFolder();
        const std::string rel = (f.empty() ? "" : f + "/") + newName(true);
        if (exists(web + rel)) return;
        write(rel + "/" + newName(false), content(10), clock);
        done.push_back("added folder " + rel);
        return;
      }
      case 6:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          ASSERT_EQ(::unlink((web + f).c_str()), 0);
          done.push_back("deleted file " + f);
        }
        return;
      case 7:
        if (folders.empty()) return;
        {
          const std::string d = pick(folders);
          ASSERT_TRUE(platform::removeTree(web + d));
          done.push_back("deleted folder " + d);
        }
        return;
      case 8:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          const std::string to = someFolder();
          const std::string rel = (to.empty() ? "" : to + "/") + newName(false);
          if (exists(web + rel)) return;
          ASSERT_EQ(::rename((web + f).c_str(), (web + rel).c_str()), 0);
          done.push_back("renamed " + f + " to " + rel);
        }
        return;
      case 9: {
        auto items = files;
        items.insert(items.end(), folders.begin(), folders.end());
        if (items.empty()) return;
        const std::string p = pick(items);
        std::string name = baseOf(p);
        auto letter = std::find_if(name.begin(), name.end(), ::isalpha);
        if (letter == name.end()) return;
        *letter = static_cast<char>(std::isupper(*letter) ? std::tolower(*letter) : std::toupper(*letter));
        const std::string rel = folderOf(p) + name;
        if (exists(web + rel)) return;
        ASSERT_EQ(::rename((web + p).c_str(), (web + rel).c_str()), 0);
        done.push_back("case-only rename of " + p + " to " + rel);
        return;
      }
      case 10:
        if (files.empty()) return;
        {
          const std::string f = pick(files);
          ASSERT_EQ(::unlink((web + f).c_str()), 0);
          write(f + "/" + newName(false), content(12), clock);
          done.push_back("file became a folder: " + f);
        }
        return;
      case 11:
        if (folders.empty()) return;
        {
          const std::string d = pick(folders);
          ASSERT_TRUE(platform::removeTree(web + d));
          write(d, content(9), clock);
          done.push_back("folder became a file: " + d);
        }
        return;
      case 12: {
        // A link: out of the web folder, to a folder above it (a loop), or
        // in place of a folder.
        std::string rel;
        if (!folders.empty() && chance(2)) {
          rel = pick(folders);
          ASSERT_TRUE(platform::removeTree(web + rel));
        } else {
          const std::string f = someFolder();
          rel = (f.empty() ? "" : f + "/") + newName(chance(2));
          if (exists(web + rel)) return;
        }
        static const std::vector<std::string> targets = {"outside/", "outside/page.html", "Sites/shop/", "Sites/"};
        const std::string target = root + pick(targets);
        ASSERT_EQ(::symlink(target.c_str(), (web + rel).c_str()), 0);
        done.push_back("link " + rel + " to " + target.substr(root.size()));
        return;
      }
      case 13: {
        if (files.empty()) return;
        const std::string f = pick(files);
        const std::string fork = folderOf(f) + "._" + baseOf(f);
        if (exists(web + fork)) return;
        write(fork, kFork, clock);
        done.push_back("resource fork for " + f);
        return;
      }
      case 14: {
        // What a killed copy leaves in the duplicate.
        std::vector<std::string> places;
        for (const auto& [p, n] : snapshot(dupTop()))
          if (n.kind == 'd') places.push_back(p + "/");
        places.push_back("");
        const std::string rel = pick(places) + ".trimora-copy-77-" + content(6);
        file(dupTop() + rel, "half a copy");
        done.push_back("temporary copy left in the duplicate: " + rel);
        return;
      }
    }
  }

  // --- what the duplicate must hold ---

  // afterStrip: a synchronize or refresh job has taken out the forks.
  // before: the duplicate before a synchronize job; null for a fresh copy.
  // unreadable: the web folder's folder (its path below the web folder, ""
  // for the web folder itself) that the job could not read; its copy stays
  // as it was but for the forks.
  void expectDuplicate(const Tree& webTree, bool afterStrip, const Tree* before,
                       const std::string* unreadable = nullptr) {
    const std::string top = dupTop();
    ASSERT_FALSE(top.empty());
    if (GetParam().capitals) {
      EXPECT_EQ(top, output + text::toUpperAscii(webName) + "/");
    }
    const Tree actual = snapshot(top);
    const auto where = dupPaths(webTree);
    std::set<std::string> taken;  // paths in the duplicate that web items have
    for (const auto& [rel, at] : where)
      if (!at.empty()) taken.insert(at);
    // The copy a web file had before, where the job looks: by its own path,
    // else by one differing only in letter case that is no web item itself.
    std::map<std::string, std::pair<std::string, const Node*>> beforeByFold;
    if (before)
      for (const auto& [p, n] : *before)
        if (!taken.count(p)) beforeByFold.emplace(text::toLowerAscii(p), std::make_pair(p, &n));
    Tree expected;
    auto under = [](const std::string& path, const std::string& folder) {
      return folder.empty() || path == folder || path.rfind(folder + "/", 0) == 0;
    };
    if (unreadable) {
      const std::string kept = unreadable->empty() ? "" : where.at(*unreadable);
      for (const auto& [p, n] : *before)
        if (under(p, kept) && !(n.kind == 'f' && isCompanion(*before, p))) expected[p] = n;
    }
    std::set<std::string> left;  // web files left for the optimize run
    for (const auto& [rel, n] : webTree) {
      if (unreadable && under(rel, *unreadable)) continue;
      const bool fork = n.kind == 'f' && isCompanion(webTree, rel);
      std::string at = fork ? std::string() : where.at(rel);
      if (fork) {
        const std::string& owner = where.at(folderOf(rel) + baseOf(rel).substr(2));
        if (owner.empty() || afterStrip || (hiddenName(owner) && !copyHidden)) continue;
        at = folderOf(owner) + "._" + baseOf(owner);
      }
      if (at.empty()) continue;  // another item has its name in the duplicate
      if (n.kind == 'd') {
        expected[at] = Node{'d', {}, 0};
        continue;
      }
      if (n.kind != 'f') continue;  // links are never copied
      if (!fork && hiddenName(at) && !copyHidden) continue;
      Node want = n;
      if (before && !fork && !hiddenName(at) && webFile(at)) {
        // A web file: a copy dated like its file stays; an older copy stays
        // for the optimize run; a missing one comes dated apart.
        const Node* had = nullptr;
        std::string hadPath = at;
        if (auto it = before->find(at); it != before->end()) {
          had = &it->second;
        } else if (auto f = beforeByFold.find(text::toLowerAscii(at)); f != beforeByFold.end()) {
          hadPath = f->second.first;
          had = f->second.second;
        }
        // Dated like its file but named in another letter case: copied anew.
        if (had && had->mtime == n.mtime && baseOf(hadPath) != baseOf(at)) had = nullptr;
        if (had && had->kind == 'f') {
          want = *had;
        } else if (auto it = actual.find(at); it != actual.end()) {
          EXPECT_NE(it->second.mtime, n.mtime) << "a new copy bears its file's date: " << rel;
          want.mtime = it->second.mtime;
        }
        if (want.mtime != n.mtime) left.insert(rel);
      }
      expected[at] = want;
    }
    EXPECT_EQ(difference(expected, actual), "");
    if (!before) return;
    for (const auto& rel : left)
      EXPECT_NE(observer->log.find("File to be optimized yet - Sites/shop/" + rel + "\n"),
                std::string::npos)
          << rel;
    std::size_t pos = 0, marked = 0;
    while ((pos = observer->log.find("File to be optimized yet - ", pos)) != std::string::npos) {
      ++marked;
      ++pos;
    }
    EXPECT_EQ(marked, left.size());
    if (unreadable) {
      EXPECT_NE(observer->log.find("Could not read folder Sites/shop/" +
                                   (unreadable->empty() ? "" : *unreadable + "/") + ": "),
                std::string::npos)
          << observer->log;
    }
  }

  // Now and then, for a synchronize job: a folder of the web folder that
  // cannot be read, whose copy the duplicate holds (the web folder itself
  // at times), either as a whole or because one of its folders cannot be
  // examined. Returns its path below the web folder, nothing for none.
  std::optional<std::string> makeUnreadable(const Tree& webTree, const Tree& dupBefore) {
    faults.clear();
    if (chance(2)) return std::nullopt;
    if (chance(8) == 0) {
      faults.fail(web, EIO);
      done.push_back("the web folder cannot be read");
      return std::string();
    }
    const auto where = dupPaths(webTree);
    std::vector<std::string> folders;
    for (const auto& [rel, n] : webTree) {
      if (n.kind != 'd' || where.at(rel).empty()) continue;
      auto copy = dupBefore.find(where.at(rel));
      if (copy != dupBefore.end() && copy->second.kind == 'd') folders.push_back(rel);
    }
    if (folders.empty()) return std::nullopt;
    const std::string u = pick(folders);
    std::vector<std::string> inner;
    for (const auto& [rel, n] : webTree)
      if (n.kind == 'd' && folderOf(rel) == u + "/") inner.push_back(rel);
    if (!inner.empty() && chance(2)) {
      const std::string item = pick(inner);
      faults.fail(web + item, EIO);
      done.push_back("the folder " + item + " cannot be examined");
    } else {
      faults.fail(web + u + "/", EACCES);
      done.push_back("the folder " + u + " cannot be read");
    }
    return u;
  }

  // The backup copy: the web folder's folders and a reference copy of each
  // of its web files, nothing else. A web file that had its reference copy
  // in the backup before (given) keeps that copy as it was, fork and all.
  void expectBackup(const Tree& webTree, const Tree& before = {}) {
    const auto where = dupPaths(webTree);
    Tree expected;
    for (const auto& [rel, n] : webTree) {
      const bool fork = n.kind == 'f' && isCompanion(webTree, rel);
      const std::string& file = where.at(fork ? folderOf(rel) + baseOf(rel).substr(2) : rel);
      if (file.empty()) continue;
      if (n.kind == 'd') expected[file] = Node{'d', {}, 0};
      if (n.kind != 'f') continue;
      if ((hiddenName(file) && !copyHidden) || !webFile(file)) continue;
      const std::string copy = fork ? folderOf(file) + "._" + baseOf(file) : file;
      if (auto kept = before.find(file); kept != before.end() && kept->second.kind == 'f') {
        if (auto was = before.find(copy); was != before.end()) expected[copy] = was->second;
        continue;
      }
      expected[copy] = n;
    }
    EXPECT_EQ(difference(expected, snapshot(backupTop())), "");
  }

  // Runs the job; killPoint or stopPoint above 0 ends it at that progress
  // report first (killAsync: the parent kills it that many microseconds in),
  // and it runs again to its end.
  void job(DuplicateMode mode, long stopPoint = 0, long killPoint = 0, long killAsync = 0) {
    noStop();
    if (killPoint > 0 || killAsync > 0) {
      const bool killed = runKilled(mode, killPoint, killAsync);
      done.push_back(std::string(killed ? "killed" : "not killed") + " at " +
                     std::to_string(killPoint ? killPoint : killAsync));
    } else if (stopPoint > 0) {
      stopAfterProgress = stopPoint;
      ScriptedDialogs dialogs{DialogButton::Cancel, DialogButton::Cancel};
      runJob(mode, paths(), dialogs);
      noStop();
    }
    ScriptedDialogs dialogs{DialogButton::Cancel};
    const DuplicateJobResult r = runJob(mode, paths(), dialogs);
    EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
    EXPECT_FALSE(exists(output + ".Trimora incomplete - " + webName));
    for (const auto& d : dialogs.shown())
      EXPECT_EQ(d.message, "The log shows files which need to be optimized yet. Do you want to optimize them now?");
  }

  std::string outside;
  ListingFaults faults;
};

TEST_P(Consistency, DuplicateStaysATrueCopyThroughRandomRounds) {
  const char* soak = std::getenv("TRIMORA_DUP_SOAK");
  const int seeds = soak ? std::max(1, std::atoi(soak)) : 2;
  for (int seed = 1; seed <= seeds; ++seed) {
    rng.seed(static_cast<unsigned>(seed * 7919 + GetParam().hidden * 31 + GetParam().capitals));
    done.clear();
    copyHidden = GetParam().hidden;
    ASSERT_TRUE(platform::removeTree(web));
    ASSERT_TRUE(platform::removeTree(output));
    ASSERT_TRUE(platform::removeTree(prefs));
    folder(output);
    // The starting site.
    for (const char* f : {"index.html", "style.css", "notes.txt", "Page.html", ".htaccess",
                          "img/logo.txt", "img/._logo.txt", "news/a.html", "news/.h.html",
                          "news/old/b.html", ".git/config", ".git/.hidden", "empty/"}) {
      if (std::string(f).back() == '/') folder(web + f);
      else write(f, std::string(f) == "img/._logo.txt" ? kFork : content(20), kOld);
    }
    ASSERT_EQ(::symlink(outside.c_str(), (web + "out").c_str()), 0);
    ASSERT_EQ(::symlink(web.c_str(), (web + "news/loop").c_str()), 0);
    // An old backup copy from an earlier duplicate of this web folder.
    file(backupTop() + "gone.html");
    file(backupTop() + "news", "a file where a folder belongs");

    Tree outsideBefore = world();
    job(DuplicateMode::Duplicate);
    expectDuplicate(snapshot(web), false, nullptr);
    expectBackup(snapshot(web));
    EXPECT_EQ(difference(outsideBefore, world()), "");

    for (int round = 1; round <= 9; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
      const std::size_t from = done.size();
      if (round == 3) copyHidden = !copyHidden;  // the preference changed
      const int changes = 3 + chance(5);
      for (int i = 0; i < changes; ++i) mutate();
      if (round == 6) {  // the duplicate deleted by hand, built again
        ASSERT_TRUE(platform::removeTree(dupTop()));
        done.push_back("duplicate deleted");
      }
      const Tree webTree = snapshot(web);
      const Tree dupBefore = snapshot(dupTop());
      const Tree backupBefore = snapshot(backupTop());
      outsideBefore = world();
      const bool synchronizing = round != 4 && round != 6 && round != 7;
      const std::optional<std::string> unreadable =
          synchronizing ? makeUnreadable(webTree, dupBefore) : std::nullopt;
      const long somewhere = 1 + chance(60);
      switch (round) {
        case 2: job(DuplicateMode::Synchronize, somewhere); break;         // stopped
        case 4: job(DuplicateMode::Refresh); break;
        case 5: job(DuplicateMode::Synchronize, 0, somewhere); break;      // killed
        case 6: job(DuplicateMode::Duplicate, 0, somewhere); break;        // killed
        case 7: job(DuplicateMode::Refresh, somewhere); break;             // stopped
        case 8: job(DuplicateMode::Synchronize, 0, 0, 200 + chance(3000)); break;  // killed, any time
        default: job(DuplicateMode::Synchronize); break;
      }
      std::string trace;
      for (std::size_t i = from; i < done.size(); ++i) trace += "\n  " + done[i];
      SCOPED_TRACE(trace);
      EXPECT_EQ(difference(outsideBefore, world()), "") << "outside the output and backup folders";
      EXPECT_EQ(difference(webTree, snapshot(web)), "") << "the web folder";
      switch (round) {
        case 4:
        case 7: expectDuplicate(webTree, true, nullptr); break;
        case 6:
          expectDuplicate(webTree, false, nullptr);
          expectBackup(webTree, backupBefore);
          break;
        default:
          expectDuplicate(webTree, true, &dupBefore, unreadable ? &*unreadable : nullptr);
          break;
      }
      faults.clear();
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HiddenFiles, Consistency,
                         ::testing::Values(Setting{false, false}, Setting{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.hidden ? "Copied" : "NotCopied");
                         });

}  // namespace trimora::testing
