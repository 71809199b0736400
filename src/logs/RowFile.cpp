#include "logs/RowFile.h"

#include "platform/Files.h"
#include "processing/DuplicateTree.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora::logs {
namespace {

// A relative path of plain components: no "", "." or ".." among them.
bool isPlainRelative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/') return false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = rel.find('/', start);
    const std::string_view part = rel.substr(start, slash == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// A label read back, "Site/sub/a.html": the web folder's name and the
// plain path below it; both empty when the label is not of that form.
struct Label {
  std::string_view webFolder, below;
  bool ok() const { return !webFolder.empty(); }
};
Label splitLabel(std::string_view rowPath) {
  const std::size_t slash = rowPath.find('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  const Label l{rowPath.substr(0, slash), rowPath.substr(slash + 1)};
  if (l.webFolder == "." || l.webFolder == ".." || !isPlainRelative(l.below)) return {};
  return l;
}

// The folder the copies are found below.
std::string saveFolder(const RowFileInput& in) {
  const std::string& base = in.savePath.empty() ? in.outputPath : in.savePath;
  return base.empty() ? std::string() : RunPaths::asFolder(base);
}

// The web folder of that name: the current one, else one of the menu.
std::string webFolderNamed(const RowFileInput& in, std::string_view name) {
  if (!in.webFolderPath.empty() && name == in.webFolderName) return RunPaths::asFolder(in.webFolderPath);
  for (const std::string& path : in.webFolderPaths)
    if (!path.empty() && platform::baseName(path) == name) return RunPaths::asFolder(path);
  return {};
}

// The duplicate's top folder of the web folder of that name, below the
// save path.
std::string duplicateNamed(const RowFileInput& in, std::string_view name) {
  const std::string below = saveFolder(in);
  return below.empty() || name.empty() ? std::string()
                                       : RunPaths::duplicateTop(below, name, in.capitals);
}

// The copy in the duplicate of the file at rel below the web folder named
// name: the one that stands for it, in the folder that stands for its
// folder, as the runs find it (a folder or a file renamed in letter case
// may keep the duplicate's).
std::string copyOf(const RowFileInput& in, std::string_view name, std::string_view rel) {
  const std::string top = duplicateNamed(in, name);
  if (top.empty()) return {};
  const DuplicateTree::MirroredFolders folders(webFolderNamed(in, name), top);
  return counterpartIn(top, &folders, rel);
}

}  // namespace

RowFile resolveRowFile(const RowFileInput& in) {
  RowFile f;
  f.rowPath = std::string(text::rtrim(in.logItem));
  if (!f.rowPath.empty() && f.rowPath.back() == '*') f.rowPath.pop_back();
  f.place = in.logItemOut                              ? RowPlace::Output
            : in.functionIndex > 0 && in.fileInOrigWF ? RowPlace::Original
                                                       : RowPlace::Duplicate;

  if (!in.itemPath.empty()) {
    // The optimizer's rows name the copy it wrote; the checkers' rows name
    // the page they read, whose copy is in the duplicate.
    if (f.place == RowPlace::Output || in.functionIndex == 0) {
      f.path = in.itemPath;
      return f;
    }
    const std::string duplicate = duplicateNamed(in, in.webFolderName);
    std::string rel = RunPaths::relativeTo(in.itemPath, in.webFolderPath);
    if (rel.empty() && !duplicate.empty()) rel = RunPaths::relativeTo(in.itemPath, duplicate);
    const std::string& base = f.place == RowPlace::Original ? in.webFolderPath : duplicate;
    f.path = rel.empty() || base.empty()            ? in.itemPath
             : f.place == RowPlace::Original        ? RunPaths::asFolder(base) + rel
                                                    : copyOf(in, in.webFolderName, rel);
    return f;
  }

  if (f.place == RowPlace::Output) {
    // Only the optimizer puts a copy of an outside file into the output folder.
    if (in.functionIndex == 0 && !in.outputPath.empty() && isPlainRelative(f.rowPath))
      f.path = RunPaths::asFolder(in.outputPath) + f.rowPath;
    return f;
  }
  const Label label = splitLabel(f.rowPath);
  if (!label.ok()) return f;
  if (f.place != RowPlace::Original) {
    f.path = copyOf(in, label.webFolder, label.below);
    return f;
  }
  const std::string base = webFolderNamed(in, label.webFolder);
  if (!base.empty()) f.path = base + std::string(label.below);
  return f;
}

EditorLabels editorLabels(const RowFileInput& in, const RowFile& file) {
  const std::string name = platform::baseName(file.rowPath);
  const Label label = splitLabel(file.rowPath);
  // The duplicate's own name for the label's first component.
  std::string inDuplicate = file.rowPath;
  if (in.capitals && label.ok())
    inDuplicate = text::toUpperAscii(label.webFolder) + "/" + std::string(label.below);
  if (in.functionIndex == 0) return {name + "   (Optimized File)", "Rerozovar Output/" + inDuplicate, "Save"};
  switch (file.place) {
    case RowPlace::Original: {
      std::string webFolder = label.ok() ? webFolderNamed(in, label.webFolder) : std::string();
      if (webFolder.empty()) webFolder = in.webFolderPath;
      return {name + "   (Original File)",
              platform::baseName(platform::parentPath(webFolder)) + "/" + file.rowPath, "Save"};
    }
    case RowPlace::Duplicate:
      return {name + "   (Duplicate File)", "Rerozovar Output/" + inDuplicate, "Save..."};
    case RowPlace::Output:
      break;
  }
  // A file from outside the web folder is the user's own file.
  return {name + "   (Original File)", file.path, "Save"};
}

}  // namespace trimora::logs
