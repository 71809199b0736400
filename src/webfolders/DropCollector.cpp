/*
 * Works out what a drop of files and folders means and turns it into a list of files. planDrop
 * goes through the paths in drop order, refuses folders that no listed web folder holds, settles
 * scope and recursion, and notes which menu row is to become current, with owningRow finding the
 * owner. collectDrop gets nothing but that plan and a stop token, so every choice that depends on
 * the window must be in the plan before the walk starts.
 */
#include "webfolders/DropCollector.h"

#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/ResourceFork.h"
#include "platform/TreeWalk.h"

namespace trimora::webfolders {

namespace {

// stat follows links, so a dropped link to a folder counts as a folder. A path that stat cannot
// read gives false and is planned as a file.
bool isFolderPath(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularTarget(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string outsideFolderRefusal(std::size_t webFolderRows, std::string_view currentWebFolderName) {
  const std::string tail =
      "\n\nTo start working with a new web folder, you choose 'Add Web Folder to Web Folder Menu' "
      "from the Configure menu.";
  if (webFolderRows == 1)
    return "You can only drag a web folder or subfolders that belong to your web folder \"" +
           std::string(currentWebFolderName) +
           "\", currently present in the web folder drop down menu." + tail;
  return "You can only drag a web folder or subfolders that belong to any of your web folders "
         "currently present in the web folder drop down menu." +
         tail;
}

std::optional<std::size_t> owningRow(std::string_view path, const DropContext& ctx) {
  const auto& rows = ctx.webFolderPaths;
  // With rows "/w/" and "/w/a/" and "/w/a/" current, "/w/a/x.html" gives row 1, although row 0
  // holds it too. When the current folder is not among the rows, the search below decides.
  if (!ctx.currentWebFolderPath.empty() && platform::isSameOrInside(path, ctx.currentWebFolderPath))
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (platform::isSamePath(rows[i], ctx.currentWebFolderPath)) return i;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty() && platform::isSameOrInside(path, rows[i])) return i;
  return std::nullopt;
}

DropPlan planDrop(const std::vector<std::string>& paths, const DropContext& ctx) {
  DropPlan plan;
  std::optional<std::size_t> firstOwner;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const bool folder = isFolderPath(path);
    const bool inCurrent = !ctx.currentWebFolderPath.empty() &&
                           platform::isSameOrInside(path, ctx.currentWebFolderPath);
    if (!inCurrent && ctx.smartHandlingOn) plan.uncheckSmartHandling = true;

    for (const std::string& row : ctx.webFolderPaths)
      if (folder && platform::isSamePath(path, row)) {
        // The flag stays set for the rest of the drop: folders that come later are collected with
        // their subfolders too, while entries planned earlier keep what they have.
        plan.webFolderRecursive = true;
        plan.scope = DropScope::WebFolder;
        break;
      }

    const std::optional<std::size_t> owner = owningRow(path, ctx);
    // A refused folder leaves before the scope is touched, so it has no say in it. A file without
    // an owner is not refused but collected.
    if (!owner && folder) {
      plan.refusals.push_back(outsideFolderRefusal(ctx.webFolderPaths.size(), ctx.currentWebFolderName));
      continue;
    }
    if (!folder) plan.scope = DropScope::File;
    else if (!plan.webFolderRecursive) plan.scope = DropScope::Folder;

    // What a folder run would do in the scope now on, or more.
    const bool scopeRecursive = plan.scope == DropScope::WebFolder || ctx.recursive;
    plan.collect.push_back(
        {path, folder,
         folder && (scopeRecursive || ctx.alwaysDropRecursive || plan.webFolderRecursive)});
    // Files without an owner are passed over here, so the first item that has one decides the
    // switch.
    if (!firstOwner && owner) firstOwner = owner;
  }
  if (firstOwner && !platform::isSamePath(ctx.webFolderPaths[*firstOwner], ctx.currentWebFolderPath))
    plan.switchToRow = firstOwner;
  return plan;
}

DropCollection collectDrop(const DropPlan& plan, std::stop_token stop) {
  DropCollection out;
  for (const DropPlan::Entry& e : plan.collect) {
    if (!e.folder) {
      out.files.push_back(e.path);
      continue;
    }
    // After a stop no folder is entered; dropped files still join the list.
    if (stop.stop_requested()) {
      out.stopped = true;
      continue;
    }
    platform::TreeWalk walk;
    walk.visit = [&](const platform::WalkItem& item, std::string&) {
      // Asked again for each visited item, so a stop takes effect in the middle of a large folder.
      if (stop.stop_requested()) {
        out.stopped = true;
        return platform::WalkStep::Stop;
      }
      const platform::FolderEntry& entry = item.entry;
      if (entry.isFile()) {
        const std::string path = item.path();
        // A visible file of 1000 bytes with a resource fork of 200 adds 1200; a hidden one adds
        // nothing but is still listed.
        if (!entry.hidden()) out.origSize += entry.size + platform::resourceForkSize(path);
        out.files.push_back(path);
      } else if (entry.isLink()) {
        // A link to a file is listed as the file it stands for is; a link
        // to a folder is never a way into it.
        if (std::string path = item.path(); isRegularTarget(path)) out.files.push_back(std::move(path));
      } else if (entry.isFolder() && e.recursive && item.canEnter) {
        // Without e.recursive only the files directly in the dropped folder are listed.
        return platform::WalkStep::Enter;
      }
      return platform::WalkStep::Next;
    };
    platform::walkTree(e.path, "", walk);
  }
  return out;
}

}  // namespace trimora::webfolders
