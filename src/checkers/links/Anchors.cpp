#include "checkers/links/Anchors.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "text/CharacterReferences.h"
#include "text/Text.h"

namespace trimora::links {

namespace {

bool endsUnquoted(char c) { return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

AnchorIndex::AnchorIndex(std::string_view text) {
  // Each value is read once: a quoted one runs to the next of its quote,
  // an unquoted one to the next white space or ">". One that holds the
  // next "name=" (or "id=") is no value but more of the same
  // ("name=name=..."), so no byte of the text is part of more than a few
  // values whatever it holds.
  for (const std::string_view attr : {std::string_view("name="), std::string_view("id=")}) {
    std::size_t end = 0;  // the first white space or ">" at or after it
    bool endFound = false;
    for (std::size_t p = text::find(text, attr), next; p != text::npos; p = next) {
      next = text::find(text, attr, p + 1);
      const std::size_t v = p + attr.size();
      if (v >= text.size()) break;
      std::string_view value;
      const char q = text[v];
      if (q == '"' || q == '\'') {
        const std::size_t close = text.find(q, v + 1);
        if (close == std::string_view::npos) continue;
        value = text.substr(v + 1, close - v - 1);
      } else {
        if (!endFound || end < v) {
          end = v;
          while (end < text.size() && !endsUnquoted(text[end])) ++end;
          endFound = true;
        }
        if (end >= text.size() || next < end) continue;
        value = text.substr(v, end - v);
      }
      const std::string_view spelt = text.substr(p, attr.size());
      const auto add = [&](std::string_view name) {
        const auto append = [&](std::vector<Key>& to, std::string_view head, std::string_view tail) {
          const std::size_t offset = keys_.size();
          keys_ += head;
          keys_ += tail;
          to.push_back({std::hash<std::string_view>{}(key({0, offset, keys_.size() - offset})), offset,
                        keys_.size() - offset});
        };
        append(exact_, spelt, name);
        append(anyCase_, attr, text::toLowerAscii(name));
      };
      add(value);
      // A browser reads the value's character references before it
      // compares the name (id="c.&#64;f" is the place of #c.@f), as the
      // link's own value is read; what they stand for may be any of those
      // bytes (id="&lt;code&gt;" is the place of #<code>), which the text
      // does not hold as written.
      if (value.find('&') != std::string_view::npos) add(text::decodeCharacterReferences(value));
    }
  }
  for (std::vector<Key>* keys : {&exact_, &anyCase_})
    std::sort(keys->begin(), keys->end(), [](Key a, Key b) { return a.hash < b.hash; });
}

bool AnchorIndex::holds(const std::vector<Key>& keys, std::string_view wanted) const {
  const std::size_t hash = std::hash<std::string_view>{}(wanted);
  auto it = std::lower_bound(keys.begin(), keys.end(), hash, [](Key k, std::size_t h) { return k.hash < h; });
  for (; it != keys.end() && it->hash == hash; ++it)
    if (key(*it) == wanted) return true;
  return false;
}

bool AnchorIndex::has(std::string_view attr, std::string_view value, bool exact) const {
  if (exact) return holds(exact_, std::string(attr) + std::string(value));
  return holds(anyCase_, text::toLowerAscii(attr) + text::toLowerAscii(value));
}

// The two line numbers of a name such as "88-90"; nothing for any other name.
std::optional<std::pair<std::string_view, std::string_view>> lineRange(std::string_view name) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view first = name.substr(0, dash), last = name.substr(dash + 1);
  auto number = [](std::string_view n) {
    return !n.empty() && n.size() <= 9 &&
           std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!number(first) || !number(last)) return std::nullopt;
  return std::pair{first, last};
}

namespace {

// The name or id forms of a in the page, as the in-page test reads them.
bool namedInPage(const AnchorIndex& page, std::string_view a, bool caseSensitive) {
  if (caseSensitive ? page.has("name=", a, true) || page.has("NAME=", a, true)
                    : page.has("name=", a, false))
    return true;
  // The value's case counts, the attribute's never does: pages written in
  // capitals give their places as ID="..." as they give NAME="...".
  return page.has("id=", a, caseSensitive) || (caseSensitive && page.has("ID=", a, true));
}

bool namedInTarget(const AnchorIndex& target, std::string_view name) {
  return target.has("name=", name, false) || target.has("id=", name, false);
}

}  // namespace

std::string_view elementFragment(std::string_view fragment) {
  return fragment.substr(0, fragment.find(":~:"));
}

bool inPageAnchorFine(const AnchorIndex& page, std::string_view link, bool caseSensitive) {
  if (!link.empty()) link = link.substr(0, 1 + elementFragment(link.substr(1)).size());
  if (link.size() < 2 || text::equalsCI(link, "#grid")) return true;
  const std::string_view a = link.substr(1);
  if (namedInPage(page, a, caseSensitive) || text::equalsCI(link, "#top")) return true;
  // A place named "2019-2020" is that place; only a name no element has
  // is read as a range of lines.
  if (const auto lines = lineRange(a))
    return namedInPage(page, lines->first, caseSensitive) &&
           namedInPage(page, lines->second, caseSensitive);
  return text::containsBytes(link, ".");
}

bool targetAnchorFine(const AnchorIndex& target, std::string_view name) {
  name = elementFragment(name);
  // The top of the page, where a browser goes for these when no element
  // bears the name.
  if (name.empty() || text::equalsCI(name, "top")) return true;
  if (namedInTarget(target, name)) return true;
  if (const auto lines = lineRange(name))
    return namedInTarget(target, lines->first) && namedInTarget(target, lines->second);
  return false;
}

std::optional<std::string> forwardedTo(std::string_view text) {
  // Only the head is read: a refresh shown in the text of a page is none.
  const std::size_t body = text::find(text, "<body");
  const std::string_view head = text.substr(0, body);
  for (std::size_t at = text::find(head, "http-equiv="); at != text::npos;
       at = text::find(head, "http-equiv=", at + 1)) {
    const std::size_t open = head.rfind('<', at), close = head.find('>', at);
    if (open == std::string_view::npos || close == std::string_view::npos ||
        head.find('>', open) < at || !text::equalsCI(head.substr(open, 5), "<meta"))
      continue;
    const std::string_view tag = head.substr(open, close - open);
    auto value = [&](std::string_view attr) -> std::optional<std::string_view> {
      const std::size_t a = text::find(tag, attr);
      if (a == text::npos) return std::nullopt;
      std::string_view v = tag.substr(a + attr.size());
      if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        const std::size_t end = v.find(v.front(), 1);
        if (end == std::string_view::npos) return std::nullopt;
        return v.substr(1, end - 1);
      }
      return v.substr(0, v.find_first_of(" \t\r\n"));
    };
    const auto kind = value("http-equiv=");
    if (!kind || !text::equalsCI(*kind, "refresh")) continue;
    const auto content = value("content=");
    if (!content) return std::nullopt;
    // "0; URL=target", "0;url='target'", "0, target".
    std::string_view c = *content;
    std::size_t i = 0;
    while (i < c.size() && c[i] >= '0' && c[i] <= '9') ++i;
    if (i == 0 || c.substr(0, i).find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    while (i < c.size() && (c[i] == ';' || c[i] == ',' || c[i] == ' ' || c[i] == '\t')) ++i;
    c = c.substr(i);
    if (text::startsWithCI(c, "url=")) c = c.substr(4);
    if (!c.empty() && (c.front() == '\'' || c.front() == '"')) {
      const std::size_t end = c.find(c.front(), 1);
      c = c.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    }
    c = c.substr(0, c.find_first_of("?#"));
    // A relative path of the site: no scheme, no path from the server's root.
    if (c.empty() || c.front() == '/' || c.find(':') != std::string_view::npos) return std::nullopt;
    return std::string(c);
  }
  return std::nullopt;
}

}  // namespace trimora::links
