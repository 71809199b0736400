/*
 * Chooses what a run hands to its function, by scope, and says why something is refused. Single
 * files go one by one through singleFile: the entry is looked up on disk, placed in its web
 * folder, tested for a free name and for eligibility, and then handed on by handOnEntry. The
 * folder scopes make their checks first and leave counting and walking to FolderWalk.
 * RunWebFolders tells the owner of an item and switches the current web folder, which also changes
 * the settings and rules used afterwards. A refusal that ends the run sets runAborted_, which is
 * not reset here.
 */
#include "processing/RunScopes.h"

#include <sys/stat.h>

#include <vector>

#include "app/GlobalThings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ResourceFork.h"
#include "processing/DuplicateTree.h"
#include "processing/FileOK.h"
#include "processing/FolderWalk.h"
#include "processing/InOrderScheduler.h"
#include "processing/MissingItems.h"
#include "processing/RunPaths.h"
#include "settings/ExclusionList.h"
#include "text/Text.h"

namespace trimora {

// Filled in two steps: singleFile sets path and st, locate() the rest, so the tests and
// handOnEntry need locate() first. For "a /b.png" written keeps the blank, to find the item in the
// web folder, while relPath is "a/b.png", its place in the duplicate.
struct RunScopes::Entry {
  std::string path;
  std::string name;
  struct stat st {};
  bool inOutput = false;  // it lies in the output folder
  RunWebFolders::Owner owner;
  std::string written;  // below its web folder as written; its name when it has none
  std::string relPath;  // the same with the duplicate's names
};

RunScopes::RunScopes(RunState& run, RunWebFolders& folders) : run_(run), folders_(folders) {}

// ------------------------------------------------------------ single files

bool RunScopes::singleFiles() {
  const RunInput& in = run_.in;
  const std::vector<std::string> list = in.singleFileList();
  // An empty list means the one chosen file is used; n is then 1 and the path comes from the input
  // instead of the list.
  const bool useChosen = list.empty();
  run_.report().againDropList = list;
  const std::size_t n = useChosen ? 1 : list.size();

  if (run_.optimizing() && n == 1)
    run_.obs().progress(0, 0);
  else if (!useChosen)
    run_.obs().progress(0, static_cast<long>(n));
  // Stop is offered here only for several entries, and singleFile looks at halted() under the same
  // condition.
  if (n > 1) run_.obs().stopEnabled(true);

  Skipped skipped;
  for (std::size_t i = 1; i <= n; ++i) {
    const EntryEnd end = singleFile(useChosen ? in.chosenFile : list[i - 1], i, n, skipped);
    // A stopped list returns before the message about missing items; one ended by "Skip Alerts"
    // still shows it for the entries reached so far.
    if (end == EntryEnd::Stopped) return true;
    if (end == EntryEnd::EndOfList) break;
  }
  if (!skipped.missing.empty())
    run_.message(std::string(kMissingItemsMessage), missingItemsExplanation(skipped.missing), "", 1);
  return false;
}

// Entry i of n single files.
RunScopes::EntryEnd RunScopes::singleFile(const std::string& path, std::size_t i, std::size_t n,
                                          Skipped& skipped) {
  Entry e;
  e.path = path;
  // lstat looks at the entry itself, so a symbolic link is not mistaken for the folder or file it
  // leads to. Missing entries are gathered for one message at the end instead of one each.
  if (path.empty() || lstat(path.c_str(), &e.st) != 0) {
    skipped.missing.push_back(path);
    return EntryEnd::Next;
  }
  if (S_ISDIR(e.st.st_mode)) {
    // A folder in the list gives up the run, but the loop goes on: later entries are still tested
    // and counted, and handOnEntry then keeps them from the function. Files already handed on stay
    // done.
    runAborted_ = true;
    return EntryEnd::Next;
  }
  locate(e);
  // Comes before the eligibility test, so the item gets a row with the reason. An item of no web
  // folder is checked among its neighbours in its own parent folder.
  if (RunPaths::nameTakenInDuplicate(e.owner.found ? e.owner.folder : platform::parentPath(path),
                                     e.written)) {
    run_.nameTakenRow(run_.places().rowLabel(e.owner.found, e.owner.found ? e.written : "", e.name),
                      e.relPath);
    return EntryEnd::Next;
  }
  if (!eligible(e)) {
    // Only a lone entry is told why it is refused and ends the run; in a longer list an ineligible
    // entry is passed over without a word.
    if (n == 1) {
      refuseSingle(e);
      runAborted_ = true;
    }
    return EntryEnd::Next;
  }
  if (n > 1 && run_.halted()) return EntryEnd::Stopped;
  run_.report().chosenItem = path;
  const long done = static_cast<long>(i), total = static_cast<long>(n);
  run_.obs().counters(std::to_string(done), std::to_string(total));
  run_.obs().progress(done, total);
  return handOnEntry(e);
}

// Its web folder (none for an item of the output folder) and its paths
// below it.
void RunScopes::locate(Entry& e) const {
  e.name = platform::baseName(e.path);
  const std::string canon = RunPaths::canonicalItem(e.path);
  // Kept apart from the owner, because ownerOf() finds none for an item of the output folder and
  // handOnEntry must tell that case from an item outside all web folders.
  e.inOutput = folders_.inOutput(canon);
  e.owner = folders_.ownerOf(canon);
  e.written = e.owner.found ? RunPaths::relativeTo(canon, e.owner.folder) : e.name;
  e.relPath = RunPaths::duplicateRelPath(e.written);
}

// The eligibility test, against the duplicate of the entry's own web folder.
bool RunScopes::eligible(const Entry& e) const {
  // Works on a copy of the rules: the entry may belong to a web folder that is not current yet,
  // and the switch happens only once it has passed. The shared rules stay those of the current web
  // folder.
  Eligibility r = folders_.rules();
  if (e.owner.found && !folders_.isCurrent(e.owner)) {
    r.duplicatePath = folders_.duplicateOf(e.owner);
    r.duplicateFolders = std::make_shared<DuplicateTree::MirroredFolders>(e.owner.folder, r.duplicatePath);
  }
  return OptimizeModule::FileOK(e.path, e.relPath, r);
}

// An eligible entry: refused when it lies in the duplicate, else handed on
// in its web folder, which becomes the current one; an entry of no web
// folder is handed on by its name alone (its output goes straight into the
// output folder, its row is labelled with a "*").
RunScopes::EntryEnd RunScopes::handOnEntry(const Entry& e) {
  if (e.inOutput) {
    // Set before the question, so either answer leaves the run aborted and no later entry reaches
    // the function.
    runAborted_ = true;
    // "Cancel" goes on with the next item; "Skip Alerts" ends the list.
    return run_.confirm("You should not drag files from your duplicate web folder.", "", "Cancel",
                        "Skip Alerts", 0)
               ? EntryEnd::Next
               : EntryEnd::EndOfList;
  }
  if (e.owner.found) {
    folders_.switchTo(e.owner);
    level_ = e.relPath;
    // A file handed on by itself is the top of its own walk.
    run_.places().walkTop = e.relPath.substr(0, e.relPath.rfind('/') + 1);
  }
  // An earlier entry gave up the run. The switch and level_ above have taken effect all the same.
  if (runAborted_) return EntryEnd::Next;
  const std::uint64_t size =
      static_cast<std::uint64_t>(e.st.st_size) + platform::resourceForkSize(e.path);
  perFileCall(run_, e.path, e.name, e.owner.found ? e.relPath : std::string(), size);
  return EntryEnd::Next;
}

void RunScopes::refuseSingle(const Entry& e) const {
  const bool notOptimize = folders_.rules().notOptimizeFiles;
  // The trimmed name decides, so " _a.png" counts as starting with an underscore; the messages
  // show the name as it is on disk.
  const std::string tested = RunPaths::duplicateName(e.name);  // as FileOK tests it
  if (text::equalsCI(tested, "Trimora Preferences") || S_ISLNK(e.st.st_mode) || tested.empty() ||
      tested.front() == '.')
    return;  // refused without a word
  const std::string prefs = GlobalThings::Prefs();
  if (notOptimize && tested.front() == '_' && !text::contains(tested, ".jp")) {
    run_.message("The name of the file " + RunState::quoted(e.name) + " starts with an underscore.",
                 "In Advanced " + prefs +
                     ", under the Filters tab, you have selected to not optimize files whose "
                     "name starts with an underscore.",
                 "Cancel", 1);
  } else if (notOptimize && tested.front() == '-') {
    run_.message("The name of the file " + RunState::quoted(e.name) + " starts with a hyphen.",
                 "In Advanced " + prefs +
                     ", under the Filters tab, you have selected to not optimize files whose "
                     "name starts with a hyphen.",
                 "Cancel", 1);
  } else {
    run_.message("The file extension of the file " + RunState::quoted(e.name) +
                     " is not included in the 'File Extensions' list in Advanced " + prefs + ".",
                 "", "Cancel", 1);
  }
}

// ----------------------------------------------------------- folder scopes

void RunScopes::folderScope() {
  const std::string folder = RunPaths::asFolder(run_.in.chosenFolder);
  // The emptiness test needs no web folder and comes first, so an empty folder is reported as such
  // whether or not it belongs to one.
  if (!platform::folderHasItems(folder)) {
    run_.message("This folder is empty.", "", "OK", 0);
    runAborted_ = true;
    return;
  }
  run_.obs().stopEnabled(true);
  run_.report().chosenItem = folder;
  run_.obs().progress(0, 0);
  const std::string canon = RunPaths::canonicalFolder(folder);
  const RunWebFolders::Owner owner = folders_.ownerOf(canon);
  if (!owner.found) {
    run_.message("This folder does not belong to any of your web folders.", "", "Cancel", 0);
    runAborted_ = true;
    return;
  }
  if (!folders_.isCurrent(owner)) {
    const char* work = run_.optimizing() ? "optimizing" : "processing";
    if (!run_.confirm(std::string("This folder belongs to another web folder.\nDo you want to "
                                  "stop or continue ") +
                          work + " the files in this folder?",
                      "The web folder drop down menu will automatically switch to this web folder.",
                      "Continue", "Stop", 0)) {
      runAborted_ = true;
      return;
    }
    folders_.switchTo(owner);
  }
  const std::string written = RunPaths::relativeTo(canon, owner.folder);
  std::string rel = RunPaths::duplicateRelPath(written);
  // This refusal leaves a row counted as a failure but does not set runAborted_, so the run
  // finishes in the normal way.
  if (RunPaths::nameTakenInDuplicate(owner.folder, written)) {
    run_.nameTakenRow(run_.places().rowLabel(true, written + "/", ""), rel);
    return;
  }
  // The web folder itself has an empty relative path and must stay "", since "/" would not be a
  // path below it; "img" becomes "img/".
  if (!rel.empty()) rel += "/";
  // The rules are fetched only now because switchTo() renews them for the new web folder. The walk
  // gets the real folder to read and, separately, its path in the duplicate.
  FolderWalk(run_, folders_.rules()).countAndWalk(canon, rel);
}

void RunScopes::webFolderScope() {
  RunContext& ctx = run_.ctx;
  const RunPlaces& places = run_.places();
  run_.obs().progress(0, 0);
  run_.obs().stopEnabled(true);
  // Reset before the refusals below, so that a refused run does not keep an earlier count.
  ctx.totalWebFiles = 0;
  if (!platform::folderHasItems(places.canonicalWebFolder)) {
    run_.setStatus("");
    run_.message("This folder is empty.", "", "OK", 0);
    runAborted_ = true;
    return;
  }
  if (ExclusionList::excludesWebFolder(run_.settings(), places.webFolderName)) {
    run_.setStatus("");
    run_.message("Your web folder has been excluded in " + GlobalThings::Prefs() + ".", "", "OK",
                 2);
    runAborted_ = true;
    return;
  }
  FolderWalk(run_, folders_.rules()).countAndWalk(places.canonicalWebFolder, "");
}

}  // namespace trimora
