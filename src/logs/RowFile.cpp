#include "logs/RowFile.h"

#include "platform/Files.h"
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

// The label's path below the web folder, when it begins with the web
// folder's name as a whole component.
std::string belowWebFolder(std::string_view rowPath, std::string_view webFolderName) {
  if (webFolderName.empty() || rowPath.size() <= webFolderName.size() + 1 ||
      rowPath.substr(0, webFolderName.size()) != webFolderName ||
      rowPath[webFolderName.size()] != '/')
    return {};
  const std::string_view rest = rowPath.substr(webFolderName.size() + 1);
  return isPlainRelative(rest) ? std::string(rest) : std::string();
}

}  // namespace

RowFile resolveRowFile(const RowFileInput& in) {
  RowFile f;
  f.rowPath = std::string(text::rtrim(in.logItem));
  if (!f.rowPath.empty() && f.rowPath.back() == '*') f.rowPath.pop_back();
  f.place = in.logItemOut                              ? RowPlace::Output
            : in.functionIndex > 0 && in.fileInOrigWF ? RowPlace::Original
                                                       : RowPlace::Duplicate;
  const std::string& base = f.place == RowPlace::Original ? in.webFolderPath : in.duplicatePath;

  if (!in.itemPath.empty()) {
    // The optimizer's rows name the copy it wrote; the checkers' rows name
    // the page they read, whose copy is in the duplicate.
    if (f.place == RowPlace::Output || in.functionIndex == 0) {
      f.path = in.itemPath;
      return f;
    }
    std::string rel = RunPaths::relativeTo(in.itemPath, in.webFolderPath);
    if (rel.empty()) rel = RunPaths::relativeTo(in.itemPath, in.duplicatePath);
    f.path = rel.empty() ? in.itemPath : RunPaths::asFolder(base) + rel;
    return f;
  }

  if (f.place == RowPlace::Output) {
    // Only the optimizer puts a copy of an outside file into the output folder.
    if (in.functionIndex == 0 && !in.outputPath.empty() && isPlainRelative(f.rowPath))
      f.path = RunPaths::asFolder(in.outputPath) + f.rowPath;
    return f;
  }
  const std::string rel = belowWebFolder(f.rowPath, in.webFolderName);
  if (!rel.empty() && !base.empty()) f.path = RunPaths::asFolder(base) + rel;
  return f;
}

EditorLabels editorLabels(const RowFileInput& in, const RowFile& file, bool capitals) {
  const std::string name = platform::baseName(file.rowPath);
  // The duplicate's own name for the label's first component.
  std::string inDuplicate = file.rowPath;
  if (capitals && !belowWebFolder(file.rowPath, in.webFolderName).empty())
    inDuplicate = text::toUpperAscii(in.webFolderName) + file.rowPath.substr(in.webFolderName.size());
  if (in.functionIndex == 0) return {name + "   (Optimized File)", "Rerozovar Output/" + inDuplicate, "Save"};
  switch (file.place) {
    case RowPlace::Original:
      return {name + "   (Original File)",
              platform::baseName(platform::parentPath(in.webFolderPath)) + "/" + file.rowPath,
              "Save"};
    case RowPlace::Duplicate:
      return {name + "   (Duplicate File)", "Rerozovar Output/" + inDuplicate, "Save..."};
    case RowPlace::Output:
      break;
  }
  // A file from outside the web folder is the user's own file.
  return {name + "   (Original File)", file.path, "Save"};
}

}  // namespace trimora::logs
