#include "checkers/links/Anchors.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "text/CharacterReferences.h"
#include "text/Text.h"

namespace trimora::links {

namespace {

bool endsUnquoted(char c) { return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool needsTextSearch(std::string_view value) {
  for (const char c : value)
    if (c == '"' || c == '\'' || endsUnquoted(c)) return true;
  return false;
}

// attr + value in any of its written forms, searched in the text.
bool hasForm(std::string_view text, std::string_view attr, std::string_view value, bool exact) {
  auto findFrom = [&](std::string_view needle, std::size_t from) {
    return exact ? text::findBytes(text, needle, from) : text::find(text, needle, from);
  };
  for (const char q : {'"', '\''}) {
    std::string quoted(attr);
    quoted += q;
    quoted += value;
    quoted += q;
    if (findFrom(quoted, 0) != text::npos) return true;
  }
  const std::string bare = std::string(attr) + std::string(value);
  for (std::size_t p = findFrom(bare, 0); p != text::npos; p = findFrom(bare, p + 1)) {
    const std::size_t end = p + bare.size();
    if (end < text.size() && endsUnquoted(text[end])) return true;
  }
  return false;
}

}  // namespace

AnchorIndex::AnchorIndex(std::string_view text) : text_(text) {
  for (const std::string_view attr : {std::string_view("name="), std::string_view("id=")}) {
    for (std::size_t p = text::find(text, attr); p != text::npos; p = text::find(text, attr, p + 1)) {
      const std::size_t v = p + attr.size();
      if (v >= text.size()) break;
      std::string_view value;
      const char q = text[v];
      if (q == '"' || q == '\'') {
        const std::size_t close = text.find(q, v + 1);
        if (close == std::string_view::npos) continue;
        value = text.substr(v + 1, close - v - 1);
      } else {
        std::size_t e = v;
        while (e < text.size() && !endsUnquoted(text[e])) ++e;
        if (e >= text.size()) continue;
        value = text.substr(v, e - v);
      }
      const std::string_view spelt = text.substr(p, attr.size());
      const auto add = [&](std::string_view name) {
        const auto append = [&](std::vector<Key>& to, std::string_view head, std::string_view tail) {
          to.push_back({keys_.size(), head.size() + tail.size()});
          keys_ += head;
          keys_ += tail;
        };
        append(exact_, spelt, name);
        append(anyCase_, attr, text::toLowerAscii(name));
      };
      // A name with a quote, a blank or a ">" is looked for in the text.
      if (!needsTextSearch(value)) add(value);
      // A browser reads the value's character references before it
      // compares the name (id="c.&#64;f" is the place of #c.@f), as the
      // link's own value is read; what they stand for may be any of those
      // bytes (id="&lt;code&gt;" is the place of #<code>), which the text
      // does not hold as written.
      if (value.find('&') != std::string_view::npos) add(text::decodeCharacterReferences(value));
    }
  }
  for (std::vector<Key>* keys : {&exact_, &anyCase_})
    std::sort(keys->begin(), keys->end(), [&](Key a, Key b) { return key(a) < key(b); });
}

bool AnchorIndex::holds(const std::vector<Key>& keys, std::string_view wanted) const {
  const auto it =
      std::lower_bound(keys.begin(), keys.end(), wanted, [&](Key k, std::string_view w) { return key(k) < w; });
  return it != keys.end() && key(*it) == wanted;
}

bool AnchorIndex::has(std::string_view attr, std::string_view value, bool exact) const {
  if (needsTextSearch(value) && hasForm(text_, attr, value, exact)) return true;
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

bool inPageAnchorFine(const AnchorIndex& page, std::string_view link, bool caseSensitive) {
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
