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

namespace {

// A ":" before the link's first "/", "?" or "#" makes it a scheme
// ("http:", "mailto:", "javascript:") or template code ("{sitemap:loc}");
// a relative link never holds one there. A ":" further on is part of a
// name, as in the anchor of "f.html#NULL:CAPS" or the path "a/b:c.html",
// and the link stays in the site.
bool colonInFirstSegment(std::string_view link) {
  return link.substr(0, link.find_first_of("/?#")).find(':') != std::string_view::npos;
}

}  // namespace

bool isLocalLink(std::string_view link, std::string_view pageName) {
  return !text::containsBytes(link, "%") && isLocalRequest(link, pageName);
}

bool namesBeyondAscii(std::string_view link) {
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (static_cast<unsigned char>(link[i]) > 127) return true;
    if (link[i] == '%' && i + 2 < link.size() && text::hexDigitValue(link[i + 1]) >= 8 &&
        text::hexDigitValue(link[i + 2]) >= 0)
      return true;
  }
  return false;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int hi = i + 2 < text.size() ? text::hexDigitValue(text[i + 1]) : -1;
    const int lo = hi >= 0 ? text::hexDigitValue(text[i + 2]) : -1;
    if (lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool isLocalRequest(std::string_view link, std::string_view pageName) {
  using text::containsBytes;
  if (colonInFirstSegment(link)) return false;
  for (const std::string_view bad : {"<?", "+", "$", "\\", " .", "';", "{{", "{%", "{#"})
    if (containsBytes(link, bad)) return false;
  if (text::contains(link, "cgi")) return false;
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

std::optional<std::string> resolveLinkPath(std::string_view path, std::string_view pageFolder,
                                           std::string_view pageRelativePath) {
  if (path.empty()) return std::string(pageRelativePath);
  // From the server's root a ".." stays at the root, as a browser takes it.
  const bool rooted = path.front() == '/';
  std::string joined = rooted ? std::string(path) : std::string(pageFolder) + std::string(path);
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) {
        if (rooted) continue;
        return std::nullopt;
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::optional<std::string> requestedFile(std::string_view path, std::string_view pageFolder,
                                         std::string_view pageRelativePath) {
  // Dot steps first, while every step is still encoded.
  std::string steps;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view step = path.substr(start, slash - start);
    const std::string dots = text::replaceAll(step, "%2e", ".");
    steps += dots == "." || dots == ".." ? dots : std::string(step);
    if (slash == std::string_view::npos) break;
    steps += '/';
    start = slash + 1;
  }
  // The page's own folder names are written as they are on disk.
  const auto resolved = resolveLinkPath(steps, text::replaceAllBytes(pageFolder, "%", "%25"),
                                        text::replaceAllBytes(pageRelativePath, "%", "%25"));
  if (!resolved) return std::nullopt;
  std::string out;
  std::string_view rest = *resolved;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const auto name = percentDecoded(rest.substr(0, slash));
    if (!name || name->find_first_of(std::string_view("/\0", 2)) != std::string::npos)
      return std::nullopt;
    if (!out.empty()) out += '/';
    out += *name;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return out;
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

std::optional<LinkBase> linkBase(std::string_view href, std::string_view pageFolder,
                                 std::string_view pageRelativePath) {
  // A base that server or template code writes names no place the page
  // has before the server has run.
  for (const std::string_view code : {"<?", "<%", "</", "{", "[", "$"})
    if (text::containsBytes(href, code)) return std::nullopt;
  LinkBase base;
  if (isHttpLink(href) || isHostRelativeLink(href)) {
    base.url = isHostRelativeLink(href) ? "http:" + std::string(href) : std::string(href);
    return base;
  }
  if (colonInFirstSegment(href)) return std::nullopt;
  const std::string_view path = href.substr(0, href.find_first_of("?#"));
  if (path.empty()) return std::nullopt;  // the page itself
  const auto resolved = namesBeyondAscii(path) || path.find('%') != std::string_view::npos
                            ? requestedFile(path, pageFolder, pageRelativePath)
                            : resolveLinkPath(path, pageFolder, pageRelativePath);
  if (!resolved) return std::nullopt;
  base.document = *resolved;
  const std::string_view last = path.substr(path.rfind('/') + 1);
  if (last.empty() || last == "." || last == "..") {
    base.folder = resolved->empty() ? std::string() : *resolved + "/";
  } else {
    const std::size_t slash = resolved->rfind('/');
    base.folder = slash == std::string::npos ? std::string() : resolved->substr(0, slash + 1);
  }
  return base;
}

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

DiskLookup::Found DiskLookup::lookup(std::string_view relativePath, bool ignoreCase) {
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
