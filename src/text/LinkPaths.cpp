// Where a link of a page leads in the web folder, as a browser resolves it.
#include "text/LinkPaths.h"

#include <vector>

#include "text/CharacterReferences.h"
#include "text/Text.h"

namespace trimora::links {

// A ":" before the link's first "/", "?" or "#" makes it a scheme
// ("http:", "mailto:", "javascript:") or template code ("{sitemap:loc}");
// a relative link never holds one there. A ":" further on is part of a
// name, as in the anchor of "f.html#NULL:CAPS" or the path "a/b:c.html",
// and the link stays in the site.
bool colonInFirstSegment(std::string_view link) {
  return link.substr(0, link.find_first_of("/?#")).find(':') != std::string_view::npos;
}

bool isHttpLink(std::string_view link) {
  return text::startsWithCI(link, "http://") || text::startsWithCI(link, "https://");
}

bool isHostRelativeLink(std::string_view link) { return link.substr(0, 2) == "//"; }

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

std::optional<std::string> linkedFile(std::string_view path, std::string_view pageFolder,
                                      std::string_view pageRelativePath) {
  return namesBeyondAscii(path) || path.find('%') != std::string_view::npos
             ? requestedFile(path, pageFolder, pageRelativePath)
             : resolveLinkPath(path, pageFolder, pageRelativePath);
}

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
  const auto resolved = linkedFile(path, pageFolder, pageRelativePath);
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

namespace {

bool isUrlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::string linkFromAttribute(std::string_view value) {
  std::string v = text::decodeCharacterReferences(value);
  std::string_view s = v;
  while (!s.empty() && isUrlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isUrlSpace(s.back())) s.remove_suffix(1);
  std::string out;
  out.reserve(s.size());
  for (const char c : s)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

}  // namespace trimora::links
