#include "checkers/links/Neighbours.h"

#include "platform/Files.h"
#include "text/Text.h"

namespace trimora::links {

namespace {
std::string excludedText(const Settings& s) {
  return text::replaceAllBytes(text::replaceAllBytes(s.getText("ExcludedFolders"), "!@{", "["),
                               "!@}", "]");
}
}  // namespace

std::string defineLogLine(Scope scope, std::string_view path, std::string_view relativePath,
                          std::string_view pageName, std::string_view webFolderName) {
  if (scope == Scope::None) return {};
  if ((scope == Scope::File || scope == Scope::Folder) && !text::contains(path, webFolderName))
    return std::string(relativePath) + std::string(pageName) + "*";
  return std::string(webFolderName) + "/" + std::string(relativePath);
}

bool namedInExcludedFolders(std::string_view name, const Settings& settings) {
  if (name.empty()) return false;
  return text::findWholeWord(excludedText(settings), name, settings.getBool("CaseSensitive")) != 0;
}

bool excludeNestedFiles(std::string_view pagePath, const Settings& settings) {
  if (!settings.getBool("NestedFolders")) return false;
  const std::string list = excludedText(settings);
  const bool cs = settings.getBool("CaseSensitive");
  std::string folder = platform::parentPath(pagePath);
  for (int level = 0; level < 5 && !folder.empty() && folder != "/"; ++level) {
    const std::string name = platform::baseName(folder);
    if (!name.empty() && text::findWholeWord(list, name, cs) != 0) return true;
    folder = platform::parentPath(folder);
  }
  return false;
}

}  // namespace trimora::links
