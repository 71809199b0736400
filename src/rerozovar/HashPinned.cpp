#include "rerozovar/HashPinned.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/TaskSpreader.h"
#include "platform/TreeWalk.h"
#include "rerozovar/attributes/AttributeCompletion.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "text/Text.h"

namespace trimora {

namespace {

// The link's path below the web folder, "" when it names no file of it.
std::string pathBelowWebFolder(std::string_view link, std::string_view pageRelPath) {
  while (!link.empty() && attributes::isTagSpace(link.front())) link.remove_prefix(1);
  while (!link.empty() && attributes::isTagSpace(link.back())) link.remove_suffix(1);
  link = link.substr(0, link.find_first_of("?#"));
  // A link to a host names the file at its path: the site's own address,
  // as generators write it, or a host whose files a file of the same path
  // in the web folder may be a copy of; kept as read, either costs only
  // the bytes it would have saved.
  for (const std::string_view scheme : {"http:", "https:", ""}) {
    if (!text::startsWithCI(link, std::string(scheme) + "//")) continue;
    const std::size_t path = link.find('/', scheme.size() + 2);
    if (path == std::string_view::npos) return {};
    link = link.substr(path);
    break;
  }
  if (link.empty()) return {};
  const std::size_t colon = link.find(':');
  if (colon != std::string_view::npos && colon < link.find('/')) return {};  // another scheme
  std::string decoded;
  for (std::size_t i = 0; i < link.size(); ++i) {
    const int high = i + 2 < link.size() ? text::hexDigitValue(link[i + 1]) : -1;
    const int low = high >= 0 ? text::hexDigitValue(link[i + 2]) : -1;
    if (link[i] == '%' && low >= 0) {
      decoded.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      decoded.push_back(link[i] == '\\' ? '/' : link[i]);
    }
  }
  // From the web folder's top, or from the page's folder.
  if (decoded.front() != '/') {
    const std::size_t slash = pageRelPath.rfind('/');
    if (slash != std::string_view::npos) decoded.insert(0, pageRelPath.substr(0, slash + 1));
  }
  return attributes::normalise(decoded).value_or(std::string());
}

// The JSON string that opens at v[i] ('"'), its escapes read; i is left
// one past its closing quote. False when none opens there or it never closes.
bool readJsonString(std::string_view v, std::size_t& i, std::string& out) {
  if (i >= v.size() || v[i] != '"') return false;
  out.clear();
  for (++i; i < v.size(); ++i) {
    if (v[i] == '"') {
      ++i;
      return true;
    }
    if (v[i] == '\\' && i + 1 < v.size()) ++i;  // \/ and \" stand for their byte
    out.push_back(v[i]);
  }
  return false;
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The addresses an import map gives a hash for: the names of its
// "integrity" object ({"integrity": {"./app.js": "sha384-..."}}). Each
// "integrity" in the map is tried; the search goes on behind what a try read.
void addImportMapHashes(std::string_view map, std::string_view pageRelPath,
                        std::vector<std::string>& out) {
  constexpr std::string_view kKey = "\"integrity\"";
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < map.size() && (isJsonSpace(map[i]) || map[i] == ',')) ++i;
  };
  std::string name, hash;
  for (std::size_t key = map.find(kKey); key != std::string_view::npos;
       key = map.find(kKey, std::max(i, key + kKey.size()))) {
    i = key + kKey.size();
    skip();
    if (i >= map.size() || map[i] != ':') continue;
    ++i;
    skip();
    if (i >= map.size() || map[i] != '{') continue;
    ++i;
    for (skip(); i < map.size() && map[i] != '}'; skip()) {
      if (!readJsonString(map, i, name)) break;
      skip();
      if (i >= map.size() || map[i] != ':') break;
      ++i;
      skip();
      if (!readJsonString(map, i, hash)) break;
      if (std::string path = pathBelowWebFolder(name, pageRelPath); !path.empty())
        out.push_back(std::move(path));
    }
  }
}

}  // namespace

void addHashPinnedFiles(std::string_view page, std::string_view pageRelPath,
                        std::vector<std::string>& out) {
  if (text::find(page, "integrity") == text::npos) return;
  // Read as XHTML too: a <script src="a.js"/> hides no tag after it, and a
  // file pinned in that reading keeps its bytes in the other.
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& t) {
    const bool script = text::equalsCI(t.name, "script");
    if (!script && !text::equalsCI(t.name, "link")) return;
    if (script) {
      const attributes::TagAttribute* type = t.tag.find("type");
      if (type && text::equalsCI(text::trim(type->value), "importmap"))
        addImportMapHashes(t.rawContent, pageRelPath, out);
    }
    const attributes::TagAttribute* hash = t.tag.find("integrity");
    if (!hash || text::trim(hash->value).empty()) return;
    const attributes::TagAttribute* source = t.tag.find(script ? "src" : "href");
    if (!source) return;
    std::string path = pathBelowWebFolder(source->value, pageRelPath);
    if (!path.empty()) out.push_back(std::move(path));
  }, true);
}

bool pinsInlineCodeByHash(std::string_view page) {
  if (text::find(page, "content-security-policy") == text::npos) return false;
  bool pins = false;
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& t) {
    if (pins || !text::equalsCI(t.name, "meta")) return;
    const attributes::TagAttribute* equiv = t.tag.find("http-equiv");
    const attributes::TagAttribute* policy = t.tag.find("content");
    if (!equiv || !policy || !text::equalsCI(text::trim(equiv->value), "content-security-policy"))
      return;
    for (const std::string_view source : {"'sha256-", "'sha384-", "'sha512-"})
      pins = pins || text::find(policy->value, source) != text::npos;
  }, true);  // as XHTML too: no empty script hides the policy
  return pins;
}

bool HashPinnedFiles::pins(const std::string& webFolder, const std::string& relPath,
                           const std::function<bool(std::string_view name)>& isPage) {
  if (webFolder.empty() || relPath.empty()) return false;
  std::call_once(found_, [&] {
    // The pages are listed first, then read side by side: the scripts and
    // style sheets of the run wait for what they find.
    std::vector<std::pair<std::string, std::string>> pages;  // path, below the web folder
    platform::TreeWalk walk;
    walk.detail = platform::ListDetail::Kinds;
    walk.visit = [&](const platform::WalkItem& item, std::string& childAlong) {
      if (item.canEnter) {
        childAlong = item.along + item.entry.name + "/";
        return platform::WalkStep::Enter;
      }
      if (item.entry.isFile() && isPage(item.entry.name))
        pages.emplace_back(item.path(), item.along + item.entry.name);
      return platform::WalkStep::Next;
    };
    platform::walkTree(webFolder, "", walk);
    platform::OwnThreads threads;
    std::vector<std::vector<std::string>> found(threads.threads());
    threads.spread(pages.size(), threads.threads(), [&](std::size_t i, unsigned slot) {
      std::string page;
      if (platform::readFile(pages[i].first, page)) addHashPinnedFiles(page, pages[i].second, found[slot]);
    });
    for (const std::vector<std::string>& paths : found) paths_.insert(paths.begin(), paths.end());
  });
  return paths_.count(relPath) > 0;
}

}  // namespace trimora
