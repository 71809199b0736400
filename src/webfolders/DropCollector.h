#pragma once
// Files and folders dropped on the main window's drop spot: which web folder
// each belongs to, the scope the drop implies, and the list of files a run
// is to handle.
//
// planDrop decides, on the UI thread and without walking anything, what the
// drop means; collectDrop then expands the dropped folders into their files
// (off the UI thread: a dropped web folder may hold 100,000 pages). The walk
// never follows a link to a folder and enters each folder once, so a link
// loop inside a dropped folder ends. The list is a list of paths, one entry
// a path, so a name holding a comma stays whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::webfolders {

// What the window knows at the moment of the drop.
struct DropContext {
  std::vector<std::string> webFolderPaths;  // the web-folder menu's folders, in row order
  std::string currentWebFolderPath;        // "/" at the end
  std::string currentWebFolderName;        // the folder's own name, for the refusal text
  bool smartHandlingOn = false;            // the Smart Handling box
  bool recursive = false;                  // a folder run handles subfolders (the Recursive box)
  bool alwaysDropRecursive = false;        // the setting AlwaysDropRecursive
};

// The scope radio the drop leaves on.
enum class DropScope { Unchanged, File, Folder, WebFolder };

struct DropPlan {
  struct Entry {
    std::string path;        // as dropped
    bool folder = false;
    bool recursive = false;  // a folder: its subfolders too
  };
  std::vector<Entry> collect;        // what collectDrop expands, in drop order
  std::vector<std::string> refusals;  // one message per refused folder, in drop order
  DropScope scope = DropScope::Unchanged;
  bool uncheckSmartHandling = false;  // an item lies outside the current web folder
  bool webFolderRecursive = false;    // a listed web folder itself was dropped
  // The menu row whose web folder becomes current: the owner of the first
  // collected item, when that is not the current web folder.
  std::optional<std::size_t> switchToRow;
};

// The text that refuses a dropped folder outside every listed web folder.
std::string outsideFolderRefusal(std::size_t webFolderRows, std::string_view currentWebFolderName);

// The menu row whose web folder holds path (is it or lies inside it); the
// current web folder wins when rows overlap. Nothing when no row holds it.
std::optional<std::size_t> owningRow(std::string_view path, const DropContext& ctx);

// The meaning of a drop of these paths, in their order. A path that does
// not exist is passed on as a file (the run reports it missing).
DropPlan planDrop(const std::vector<std::string>& paths, const DropContext& ctx);

struct DropCollection {
  std::vector<std::string> files;  // absolute paths, in drop order then walk order
  std::uint64_t origSize = 0;      // data + resource-fork length of the visible files met in folders
  bool stopped = false;            // a folder's walk was cut short by a stop
};

// The files of the plan: a dropped file itself; the files of a dropped
// folder (hidden ones too; links to files too, links to folders and
// special files never), and of its subfolders when the entry says so.
// A stop request ends the walk of every folder, keeping what it has
// collected; the dropped files themselves are all listed.
DropCollection collectDrop(const DropPlan& plan, std::stop_token stop = {});

}  // namespace trimora::webfolders
