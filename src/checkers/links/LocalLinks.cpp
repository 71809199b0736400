#include "checkers/links/LocalLinks.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "app/FileKinds.h"
#include "checkers/links/ExternalLinks.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "text/Text.h"

namespace trimora::links {

bool isLocalLink(std::string_view link, std::string_view pageName) {
  return !text::containsBytes(link, "%") && isLocalRequest(link, pageName);
}

namespace {

// A "+" joins the pieces of a link a script puts together ("page' + n +
// '.html"), or is a byte of a name or an anchor ("C++.html",
// "#label-A+Simple+Example"): beside a quote, a blank, a bracket or
// template code it is the script's.
bool joinsScriptPieces(std::string_view link) {
  return link.find('+') != std::string_view::npos &&
         link.find_first_of("'\" <>(){}") != std::string_view::npos;
}

// A program that takes the rest of the path after its name
// ("search.cgi/results.html", "view.pl/page.html").
bool takesPathAfterIt(std::string_view folder) {
  const std::string_view extension = FileKinds::lastExtension(folder);
  return text::equalsCI(extension, "cgi") || text::equalsCI(extension, "pl");
}

// A folder of the server's programs ("cgi-bin", "cgi_local"): what stands
// deeper in it is handed to one of them.
bool holdsPrograms(std::string_view folder) {
  if (folder.size() < 4 || !text::equalsCI(folder.substr(0, 3), "cgi")) return false;
  return folder[3] == '-' || folder[3] == '_' || text::equalsCI(folder.substr(3, 3), "bin");
}

// A program the server runs, named ".cgi" or found under a "cgi" folder
// (which a server often keeps apart from the web folder), not a file of
// the web folder; a page about it ("CGI.html", "CGI/Session.html") is one,
// and so is a page, a script, a style sheet or a picture right inside a
// folder of programs ("cgi-bin/logo.png"), but not one deeper in it or
// after a program's name ("/cgi-bin/dwww/usr/share/doc/index.html").
bool namesServerProgram(std::string_view link) {
  const std::string_view path = link.substr(0, link.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::string_view extension = FileKinds::lastExtension(name);
  if (text::contains(name, "cgi") && (extension.empty() || text::equalsCI(extension, "cgi")))
    return true;
  if (slash == std::string_view::npos) return false;
  const std::string_view folders = path.substr(0, slash);
  if (!text::contains(folders, "cgi")) return false;
  const bool plainFile = FileKinds::nameHas(name, ".htm") || FileKinds::isScriptOrStyleName(name) ||
                         FileKinds::isImageName(name);
  if (!plainFile) return true;
  for (std::size_t from = 0;;) {
    const std::size_t end = folders.find('/', from);
    const std::string_view folder = folders.substr(from, end - from);
    if (takesPathAfterIt(folder)) return true;
    if (end == std::string_view::npos) return false;
    if (holdsPrograms(folder)) return true;
    from = end + 1;
  }
}

}  // namespace

bool isLocalRequest(std::string_view link, std::string_view pageName) {
  using text::containsBytes;
  if (colonInFirstSegment(link)) return false;
  for (const std::string_view bad : {"<?", "$", "\\", " .", "';", "{{", "{%", "{#"})
    if (containsBytes(link, bad)) return false;
  if (joinsScriptPieces(link) || namesServerProgram(link)) return false;
  if (link.empty() || isHostRelativeLink(link)) return false;  // another host
  if (FileKinds::nameHas(pageName, ".js") || FileKinds::nameHas(pageName, ".vbs")) return false;
  return link.front() != '\'';
}

bool isNameOnlyLink(std::string_view link) {
  using text::containsBytes;
  const std::string_view path = link.substr(0, link.find_first_of("?#"));
  return containsBytes(path, "[") || containsBytes(path, "{") || containsBytes(path, "</") ||
         link.substr(0, 3) == "..<" || link.front() == '_';
}

bool isIncludeFolderName(std::string_view name) {
  if (!name.empty() && (name.front() == '_' || name.front() == '.')) name.remove_prefix(1);
  for (const std::string_view n : {"inc", "incl", "include", "includes"})
    if (text::equalsCI(name, n)) return true;
  return false;
}

bool isIncludedPageLink(std::string_view link, std::string_view pageFolder) {
  if (link.empty() || link.front() == '/') return false;
  for (std::size_t start = 0; start < pageFolder.size();) {
    const std::size_t slash = std::min(pageFolder.find('/', start), pageFolder.size());
    if (isIncludeFolderName(pageFolder.substr(start, slash - start))) return true;
    start = slash + 1;
  }
  return false;
}

bool isTemplateAnchor(std::string_view anchor) {
  return text::containsBytes(anchor, "{") || text::containsBytes(anchor, "</");
}

LinkParts splitLink(std::string_view link) {
  LinkParts parts;
  const std::size_t hash = link.find('#');
  std::string_view path = link.substr(0, hash);
  if (hash != std::string_view::npos) {
    parts.hasAnchor = true;
    // The fragment is all of the rest, as a browser reads it: a manual's
    // places are named "#", "cino-#" or "g:ada#WordRegex".
    parts.anchor = std::string(link.substr(hash + 1));
  }
  parts.path = std::string(path.substr(0, path.find('?')));
  return parts;
}

std::shared_ptr<const platform::CaseFreeIndex> FolderNames::of(const std::string& folder) const {
  Shard& shard = shards_[std::hash<std::string>{}(folder) % shards_.size()];
  std::shared_ptr<Folder> entry;
  {
    std::shared_lock lock(shard.mutex);
    if (const auto it = shard.folders.find(folder); it != shard.folders.end()) entry = it->second;
  }
  if (!entry) {
    std::lock_guard lock(shard.mutex);
    entry = shard.folders.try_emplace(folder, std::make_shared<Folder>()).first->second;
  }
  // Read once, without the shard's lock; a thread that needs the same
  // folder meanwhile waits for it. An unreadable folder holds nothing to
  // find; a read that fails on the way is tried again by the next.
  std::call_once(entry->read, [&] {
    std::vector<std::string> names;
    for (platform::FolderEntry& e : platform::listFolder(folder, platform::ListDetail::Kinds).entries)
      names.push_back(std::move(e.name));
    entry->names = std::make_shared<const platform::CaseFreeIndex>(names);
  });
  return entry->names;
}

DiskLookup::DiskLookup(std::string root, std::shared_ptr<const FolderNames> folders)
    : root_(std::move(root)),
      folders_(folders ? std::move(folders) : std::make_shared<const FolderNames>()) {}

void DiskLookup::setRoot(std::string root) {
  root_ = std::move(root);
  folders_ = std::make_shared<const FolderNames>();
  answers_[0].clear();
  answers_[1].clear();
}

const DiskLookup::Found* DiskLookup::answered(std::string_view relativePath, bool ignoreCase) const {
  const auto& answers = answers_[ignoreCase ? 1 : 0];
  const auto it = answers.find(relativePath);
  return it == answers.end() ? nullptr : &it->second;
}

const DiskLookup::Found& DiskLookup::remember(std::string_view relativePath, bool ignoreCase, Found found) {
  return answers_[ignoreCase ? 1 : 0].emplace(std::string(relativePath), std::move(found)).first->second;
}

DiskLookup::Found DiskLookup::find(std::string_view relativePath, bool ignoreCase) {
  if (const Found* known = answered(relativePath, ignoreCase)) return *known;
  return remember(relativePath, ignoreCase, lookup(relativePath, ignoreCase));
}

namespace {

// What stands at path: nothing found when it cannot be looked at.
DiskLookup::Found classified(const std::string& path) {
  DiskLookup::Found found;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return found;
  found.path = path;
  found.size = static_cast<long long>(st.st_size);
  found.kind = S_ISREG(st.st_mode)   ? DiskLookup::Kind::File
               : S_ISDIR(st.st_mode) ? DiskLookup::Kind::Folder
                                     : DiskLookup::Kind::Other;
  return found;
}

}  // namespace

DiskLookup::Found DiskLookup::exactly(std::string_view relativePath) const {
  return classified(relativePath.empty() ? root_ : platform::joinPath(root_, relativePath));
}

DiskLookup::Found DiskLookup::lookup(std::string_view relativePath, bool ignoreCase) const {
  Found found = exactly(relativePath);
  return found.kind != Kind::Missing || !ignoreCase ? found : inAnyCase(relativePath);
}

DiskLookup::Found DiskLookup::inAnyCase(std::string_view relativePath) const {
  // Component by component, taking a name that differs only in letter case.
  std::string current = root_;
  std::string_view rest = relativePath;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    std::string next = platform::joinPath(current, part);
    struct stat st {};
    if (stat(next.c_str(), &st) != 0) {
      const auto names = folders_->of(current);
      const std::string* match = names->find(part);
      if (!match) return {};
      next = platform::joinPath(current, *match);
    }
    current = std::move(next);
  }
  return classified(current);
}

}  // namespace trimora::links
