#include "processing/FolderWalk.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/TreeWalk.h"
#include "processing/InOrderScheduler.h"
#include "text/Text.h"

namespace trimora {

namespace {

// The name of an item in the duplicate, below the folder's relative path.
std::string relOf(const platform::WalkItem& item) {
  return item.along + RunPaths::duplicateName(item.entry.name);
}

// Whether the folder holding item lists a file of the AppleDouble
// companion's name beside it.
bool companionListed(const platform::WalkItem& item) {
  const std::string companion = "._" + item.entry.name;
  const auto it = std::lower_bound(
      item.siblings.begin(), item.siblings.end(), companion,
      [](const platform::FolderEntry& e, const std::string& name) { return e.name < name; });
  return it != item.siblings.end() && it->name == companion && it->isFile();
}

}  // namespace

FolderWalk::FolderWalk(RunState& run, const Eligibility& rules) : run_(run), rules_(rules) {}

void FolderWalk::countAndWalk(const std::string& folder, const std::string& rel) {
  RunContext& ctx = run_.ctx;
  ctx.totalWebFiles = 0;
  run_.setStatus("Preparing...");
  run_.places().walkTop = rel;  // the count's levels begin here
  countFiles(folder, rel);
  if (ctx.totalWebFiles <= 0 || !platform::folderHasItems(folder)) return;
  run_.obs().progress(0, static_cast<long>(ctx.totalWebFiles));
  run_.obs().counters("", std::to_string(ctx.totalWebFiles));
  handleFiles(folder, rel);
}

void FolderWalk::nameTakenRow(InOrderScheduler& scheduler, const platform::WalkItem& item) {
  scheduler.notHandledRow(run_.rowLabel(item.along + item.entry.name),
                          RunState::nameTakenReason(relOf(item)));
}

bool FolderWalk::recursive() const {
  return run_.in.doRecursive || run_.in.scope == RunScope::WebFolder;
}

void FolderWalk::countFiles(const std::string& folder, const std::string& rel) {
  platform::TreeWalk walk;
  // Files need no more than their kind unless their dates are compared.
  walk.detail = needsModified(rules_) ? platform::ListDetail::Full : platform::ListDetail::Kinds;
  CounterpartFolders counterparts;
  walk.visit = [&](const platform::WalkItem& item, std::string& childRel) {
    if (run_.halted()) return platform::WalkStep::Stop;
    const platform::FolderEntry& e = item.entry;
    if (nameTakenBeside(item)) return platform::WalkStep::Next;
    if (e.isFolder()) {
      const std::string sub = item.folder + e.name + "/";
      if (!item.canEnter || !platform::folderHasItems(sub)) return platform::WalkStep::Next;
      const std::size_t fields = text::countFieldsBytes(sub, "/");
      if (ap_ < fields) ++run_.places().totalLevels;
      ap_ = fields;
      childRel = relOf(item) + "/";
      return platform::WalkStep::Enter;
    }
    const std::string name = RunPaths::duplicateName(e.name);
    if (!RunPaths::passesNameRules(name, rules_.notOptimizeFiles)) {
      if (leftOutByName(item, name, counterparts)) ++run_.ctx.pagesLeftOutByName;
      return platform::WalkStep::Next;
    }
    const std::string relPath = relOf(item);
    if (!OptimizeModule::FileOK(item.path(), relPath, rules_,
                                {e, counterparts.exist(rules_, relPath)}))
      return platform::WalkStep::Next;
    if (countSeen_.insert(relPath).second) ++run_.ctx.totalWebFiles;  // else the walk reports it
    return platform::WalkStep::Next;
  };
  platform::walkTree(folder, rel, walk);
}

bool FolderWalk::leftOutByName(const platform::WalkItem& item, const std::string& name,
                               CounterpartFolders& counterparts) {
  // A checker's claim that it found no problems is about the files it was
  // handed; the ones the rule kept from it are told at the end.
  if (run_.optimizing() || !rules_.notOptimizeFiles || (item.depth > 0 && !recursive()) ||
      !RunPaths::passesNameRules(name, false))
    return false;
  Eligibility others = rules_;
  others.notOptimizeFiles = false;
  const std::string relPath = relOf(item);
  return OptimizeModule::FileOK(item.path(), relPath, others,
                                {item.entry, counterparts.exist(others, relPath)});
}

void FolderWalk::handleFiles(const std::string& folder, const std::string& rel) {
  InOrderScheduler scheduler(run_);
  platform::TreeWalk walk;
  CounterpartFolders counterparts;
  walk.unreadable = [&](const std::string&, const std::string& along, const std::string& why) {
    // Named by its path below the web folder ("Site/" for the web folder itself).
    scheduler.notHandledRow(run_.places().rowLabel(true, along, ""),
                            "the folder could not be read (" + why + ")");
  };
  walk.visit = [&](const platform::WalkItem& item, std::string& childRel) {
    if (run_.halted()) return platform::WalkStep::Stop;
    const platform::FolderEntry& e = item.entry;
    if (e.isFolder()) {
      if (!recursive() || !item.canEnter) return platform::WalkStep::Next;
      if (nameTakenBeside(item)) {
        nameTakenRow(scheduler, item);
        return platform::WalkStep::Next;
      }
      // A folder that cannot be read gets its row from the walk.
      childRel = relOf(item) + "/";
      return platform::WalkStep::Enter;
    }
    if (!RunPaths::passesNameRules(RunPaths::duplicateName(e.name), rules_.notOptimizeFiles))
      return platform::WalkStep::Next;
    const std::string path = item.path();
    const std::string relPath = relOf(item);
    if (!OptimizeModule::FileOK(path, relPath, rules_, {e, counterparts.exist(rules_, relPath)}))
      return platform::WalkStep::Next;
    // Two names that differ only in blanks at their ends meet in the
    // duplicate: the one written as it is keeps its place; of two that
    // both lose blanks, the first.
    if (nameTakenBeside(item) || !walkSeen_.insert(relPath).second) {
      nameTakenRow(scheduler, item);
      return platform::WalkStep::Next;
    }
    scheduler.handOn(path, e.name, relPath, e.size, companionListed(item));
    return platform::WalkStep::Next;
  };
  scheduler.startWorkers();
  platform::walkTree(folder, rel, walk);
  scheduler.finish();
}

}  // namespace trimora
