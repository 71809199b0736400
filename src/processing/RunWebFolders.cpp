/*
 * Keeps track of which web folder a run works in and where its output goes. start() fills the
 * run's places from the input, duplicateReady() then resolves the output folder, checks that it
 * and the web folder can be used together and mirrors the tree, and checkWebFolders() resolves the
 * menu's folders. Only after these can ownerOf() sort items by web folder and switchTo() move the
 * run to another one. Both start() and switchTo() go through setWebFolder(), which leaves the
 * duplicate unset until mirrorDuplicate() has run.
 */
#include "processing/RunWebFolders.h"

#include <algorithm>
#include <memory>

#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "processing/DuplicateTree.h"
#include "processing/RunPaths.h"

namespace trimora {

RunWebFolders::RunWebFolders(RunState& run, Settings& switched) : run_(run), switched_(switched) {}

void RunWebFolders::start() {
  RunPlaces& p = run_.places();
  p.scope = run_.in.scope;
  // Fewer than two covers both the chosen file, where the list is empty, and a single dropped
  // item.
  p.oneFile = p.scope == RunScope::File && run_.in.singleFileList().size() < 2;
  p.smartHandlingOn = run_.in.smartHandlingOn;
  p.outputPath = RunPaths::asFolder(run_.in.outputPath);
  p.foldersWithin = std::make_shared<platform::FoldersWithin>();
  setWebFolder(run_.in.webFolderPath);
}

bool RunWebFolders::duplicateReady() {
  const RunPlaces& p = run_.places();
  // Set before any check because inOutput(), and through it ownerOf(), compares against it, as
  // does mirrorDuplicate().
  canonOutput_ = RunPaths::canonicalFolder(p.outputPath);
  if (p.canonicalWebFolder.empty()) {
    run_.message("Your web folder " + RunState::quoted(p.webFolderPath) + " could not be found.",
                 "", "", 2);
    return false;
  }
  if (canonOutput_.empty()) {
    run_.message(
        "The Rerozovar Output folder " + RunState::quoted(p.outputPath) + " could not be found.",
        "", "", 2);
    return false;
  }
  // Measured on the output folder, and before mirrorDuplicate(), which copies the value into the
  // eligibility rules.
  run_.places().timePrecision = platform::timePrecision(canonOutput_);
  // Output inside the site (or the site inside the output) would make the
  // duplicate a part of what it copies.
  if (platform::isSameOrInsideAsWritten(canonOutput_, p.canonicalWebFolder) ||
      platform::isSameOrInsideAsWritten(p.canonicalWebFolder, canonOutput_)) {
    run_.message("The Rerozovar Output folder and your web folder may not lie inside each other.",
                 p.outputPath + "\n" + p.webFolderPath, "", 2);
    return false;
  }
  if (!mirrorDuplicate()) {
    // Named as it was to be made: a link or a file may stand in its place.
    const std::string wanted = RunPaths::duplicateTop(
        canonOutput_, p.webFolderName, run_.settings().getBool("CapDupWebFolderName"));
    platform::FolderEntry there;
    // The closing "/" is cut off for this look, because with it the path would name what a link
    // leads to and not the link.
    const bool inTheWay = platform::statEntry(wanted.substr(0, wanted.size() - 1), there);
    run_.message("Could not make the duplicate of your web folder in the Rerozovar Output folder.",
                 wanted + (inTheWay && there.isLink()
                               ? "\nA symbolic link stands in its place. Nothing is written "
                                 "where it leads: delete the link, and the next run makes the "
                                 "folder."
                               : ""),
                 "", 2);
    return false;
  }
  return true;
}

// Where a run in the web folder at path reads and writes; the duplicate
// is found by mirrorDuplicate().
void RunWebFolders::setWebFolder(const std::string& path) {
  RunPlaces& p = run_.places();
  const std::string& dataFolder = run_.dataFolder;
  p.webFolderPath = path.empty() ? std::string() : RunPaths::asFolder(path);
  p.webFolderName = platform::baseName(p.webFolderPath);
  p.canonicalWebFolder = RunPaths::canonicalFolder(p.webFolderPath);
  // The old duplicate must not stay paired with the new web folder, so both values are emptied
  // until mirrorDuplicate() sets them again.
  p.duplicatePath.clear();
  p.duplicateFolders.reset();
  p.backupRoot = platform::backupRoot(dataFolder);
  p.backupFolder = p.backupRoot.empty() || p.webFolderName.empty()
                       ? std::string()
                       : p.backupRoot + RunPaths::duplicateName(p.webFolderName) + "/";
  // A backup folder that is a web folder, or holds or lies inside one, is
  // not written: the run then keeps no reference copies.
  auto meets = [&](const std::string& web) { return RunPaths::meetsWebFolder(p.backupFolder, web); };
  // The run's own web folder is tested besides the menu's, as it need not be listed there. An
  // emptied backupFolder is what stands for "no copies".
  if (!p.backupFolder.empty() &&
      (meets(p.webFolderPath) ||
       std::any_of(run_.in.webFolders.begin(), run_.in.webFolders.end(),
                   [&](const WebFolderEntry& w) { return meets(w.path); })))
    p.backupFolder.clear();
}

// Mirrors the web folder's tree into its duplicate, which gives the
// duplicate's top folder, and renews the eligibility rules that depend on
// it and on the settings.
bool RunWebFolders::mirrorDuplicate() {
  RunPlaces& p = run_.places();
  const Settings& settings = run_.settings();
  const RunInput& in = run_.in;
  p.duplicatePath = DuplicateTree::UpdateDupWebFolderDirectory(
      p.canonicalWebFolder, canonOutput_, p.webFolderName, DuplicateTree::mirrorOptions(settings),
      &p.duplicateFolders);
  // The rules are rebuilt from the settings in force now, so after a switch the new settings must
  // be set before this is called. They are filled even when no duplicate could be made; the return
  // value tells that.
  rules_.settings = &settings;
  rules_.smartHandlingOn = in.smartHandlingOn;
  rules_.selectAFile = in.scope == RunScope::File;
  rules_.isDupSmartHandling = in.isDupSmartHandling;
  rules_.notOptimizeFiles = settings.getBool("NotOptimizeSpecialFiles");
  // A date given with the input wins; with 0 there, it is worked out from the settings' date
  // field.
  rules_.dateCheck =
      in.dateCheck ? in.dateCheck : sinceDateNumber(settings.getText("RealDateField"));
  rules_.duplicatePath = p.duplicatePath;
  rules_.duplicateFolders = p.duplicateFolders;
  rules_.timePrecision = p.timePrecision;
  return !p.duplicatePath.empty();
}

void RunWebFolders::checkWebFolders() {
  const std::vector<WebFolderEntry>& menu = run_.in.webFolders;
  std::vector<std::string> missing;
  canonFolders_.clear();
  for (std::size_t i = 0; i < menu.size(); ++i) {
    // A missing folder is stored as "" and not left out, so that position i stays the same in
    // canonFolders_ and in the menu; ownerOf() hands this index on to switchTo().
    canonFolders_.push_back(RunPaths::canonicalFolder(menu[i].path));
    if (canonFolders_.back().empty())
      missing.push_back(menu[i].path);
    else if (canonFolders_.back() == run_.places().canonicalWebFolder &&
             currentIndex_ == std::string::npos)
      currentIndex_ = i;
  }
  if (missing.empty()) return;
  std::string list;
  for (const auto& m : missing) list += (list.empty() ? "" : "\n") + m;
  run_.message(missing.size() == 1 ? "One of your web folders could not be found."
                                   : "Some of your web folders could not be found.",
               list + "\nItems of a missing web folder are not handled in this run.", "", 1);
}

RunWebFolders::Owner RunWebFolders::ownerOf(const std::string& canonItem) const {
  Owner o;
  // The output folder comes first: what lies in it belongs to no web folder, even if a listed one
  // encloses it.
  if (inOutput(canonItem)) return o;
  const std::string& current = run_.places().canonicalWebFolder;
  // The current web folder goes before the menu, which matters when web folders are nested: with
  // "/w/site/" current and "/w/" listed first, "/w/site/a.html" stays with "/w/site/". Its index
  // is npos when the menu does not hold it.
  if (platform::isSameOrInsideAsWritten(canonItem, current)) {
    o.found = true;
    o.index = currentIndex_;
    o.folder = current;
    return o;
  }
  // Among the others the first match in menu order wins, not the deepest folder.
  for (std::size_t i = 0; i < canonFolders_.size(); ++i) {
    const std::string& f = canonFolders_[i];
    if (platform::isSameOrInsideAsWritten(canonItem, f)) {
      o.found = true;
      o.index = i;
      o.folder = f;
      return o;
    }
  }
  return o;
}

bool RunWebFolders::isCurrent(const Owner& o) const {
  // Compares folders and not indexes, because the current web folder may have no index, or the
  // menu may list it twice.
  return o.folder == run_.places().canonicalWebFolder;
}

void RunWebFolders::switchTo(const Owner& o) {
  // Without an index there is no menu entry to take the path and settings from, so the run stays
  // where it is.
  if (isCurrent(o) || o.index == std::string::npos) return;
  const WebFolderEntry& entry = run_.in.webFolders[o.index];
  // The order counts: settings first, then the paths, then the mirroring, which reads both. The
  // observer is told last, when the places already describe the new web folder.
  if (run_.in.settingsForWebFolder) {
    switched_ = run_.in.settingsForWebFolder(entry);
    run_.ctx.setSettings(switched_);
  }
  setWebFolder(entry.path);  // the menu's form: the current logs are keyed by it
  currentIndex_ = o.index;
  mirrorDuplicate();
  run_.obs().webFolderSwitched(o.index, entry.path);
}

std::string RunWebFolders::duplicateOf(const Owner& o) const {
  // Only works out where the duplicate is or would be; nothing is made and the current web folder
  // does not change. This lets an entry be tested before the run switches to its web folder.
  return RunPaths::duplicateTop(canonOutput_, platform::baseName(o.folder),
                                run_.settings().getBool("CapDupWebFolderName"));
}

bool RunWebFolders::inOutput(const std::string& canonItem) const {
  return platform::isSameOrInsideAsWritten(canonItem, canonOutput_);
}

}  // namespace trimora
