// Classes whose style keeps white space, from a page's style sheets.
#include "rerozovar/steps/KeepSpaceClasses.h"

#include <algorithm>

#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// A byte that can stand in a class name. Bytes from 0x80 up count too, so a UTF-8 name is read
// whole. The same test tells whether a property name starts where it was found.
bool isClassByte(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Puts the name where lower_bound finds its place and drops a repeat. The binary search in
// hasKeepSpaceClass depends on this order, so names enter the list only here.
void insertClass(std::string name, std::vector<std::string>& classes) {
  const auto at = std::lower_bound(classes.begin(), classes.end(), name);
  if (at == classes.end() || *at != name) classes.insert(at, std::move(name));
}

}  // namespace

void addClasses(const std::vector<std::string>& more, std::vector<std::string>& classes) {
  for (const std::string& name : more) insertClass(name, classes);
}

const std::vector<std::string>& SheetClasses::of(const std::string& path, const Read& read) {
  {
    std::lock_guard lock(mutex_);
    // The reference handed out outlives the lock: a rehash of an unordered_map does not move its
    // elements, and neither an entry nor its list is changed or erased once stored.
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  }
  // Read without the lock: pages that link other sheets need not wait.
  std::vector<std::string> classes;
  std::string css;
  // A sheet that cannot be read leaves the list empty, and that is stored as well, so it is not
  // tried again.
  if (read(path, css)) addKeepSpaceClasses(css, classes);
  std::lock_guard lock(mutex_);
  // Two threads may both have read the same sheet. emplace keeps the entry that came first, and
  // both callers get that one.
  return byPath_.emplace(path, std::move(classes)).first->second;
}

bool declaresKeptWhiteSpace(std::string_view block) {
  constexpr std::string_view kProperty = "white-space";
  for (std::size_t at = text::find(block, kProperty); at != npos;
       at = text::find(block, kProperty, at + 1)) {
    // The match is the tail of a longer name, as in "--white-space".
    if (at > 0 && isClassByte(block[at - 1])) continue;
    std::size_t k = at + kProperty.size();
    while (k < block.size() && isSpaceByte(block[k])) ++k;
    // A longer property such as "white-space-collapse" stops here, at its "-".
    if (k >= block.size() || block[k] != ':') continue;
    ++k;
    while (k < block.size() && isSpaceByte(block[k])) ++k;
    std::size_t v = k;
    while (v < block.size() && (isAsciiLetter(block[v]) || block[v] == '-')) ++v;
    const std::string_view value = block.substr(k, v - k);
    // Looking for "pre" inside the value takes in "pre-wrap" and "-moz-pre-wrap". One such
    // declaration is enough, even if a later one in the block says "normal".
    if (text::find(value, "pre") != npos || text::equalsCI(value, "break-spaces")) return true;
  }
  return false;
}

namespace {

// The classes of the last compound of each selector of the list [b, e).
void addSelectorClasses(std::string_view css, std::size_t b, std::size_t e,
                        std::vector<std::string>& classes) {
  std::size_t start = b;
  // k runs up to e itself so that the last selector, which no comma ends, is handled too. For
  // "div.line, .code span.keep" the classes added are "line" and "keep", not "code".
  for (std::size_t k = b; k <= e; ++k) {
    if (k < e && css[k] != ',') continue;
    // One selector [start, k): its last compound follows the last blank or
    // combinator.
    std::size_t end = k;
    while (end > start && isSpaceByte(css[end - 1])) --end;
    std::size_t c = end;
    while (c > start && !isSpaceByte(css[c - 1]) && css[c - 1] != '>' && css[c - 1] != '+' &&
           css[c - 1] != '~')
      --c;
    for (std::size_t d = c; d < end; ++d) {
      if (css[d] == '[') {  // an attribute selector's value is no class
        while (d < end && css[d] != ']') ++d;
        continue;
      }
      // What follows the colon is not read: "li.a:not(.b)" gives "a" alone.
      if (css[d] == ':') break;  // pseudo-classes and elements
      if (css[d] != '.') continue;
      std::size_t n = d + 1;
      while (n < end && isClassByte(css[n])) ++n;
      if (n > d + 1) insertClass(std::string(css.substr(d + 1, n - d - 1)), classes);
      // The loop's ++d then lands on the byte after the name, so ".a.b" gives both classes.
      d = n - 1;
    }
    start = k + 1;
  }
}

}  // namespace

void addKeepSpaceClasses(std::string_view css, std::vector<std::string>& classes) {
  if (text::find(css, "white-space") == npos) return;
  const std::size_t n = css.size();
  std::size_t prelude = 0;  // where the selector or at-rule before the next "{" begins
  std::size_t i = 0;
  while (i < n) {
    const char c = css[i];
    if (c == '/' && i + 1 < n && css[i + 1] == '*') {
      const std::size_t e = css.find("*/", i + 2);
      i = e == npos ? n : e + 2;
      continue;
    }
    // Strings are stepped over whole, since a brace or semicolon inside one would otherwise shift
    // where the next prelude begins.
    if (c == '"' || c == '\'') {
      const std::size_t e = css.find(c, i + 1);
      i = e == npos ? n : e + 1;
      continue;
    }
    if (c == ';' || c == '}') {
      prelude = i + 1;
      ++i;
      continue;
    }
    if (c != '{') {
      ++i;
      continue;
    }
    std::size_t p = prelude;
    while (p < i && isSpaceByte(css[p])) ++p;
    // Only the opening brace is passed here. The group's own "}" later resets the prelude like any
    // other.
    if (p < i && css[p] == '@') {
      // A group (@media, @supports): its rules follow inside.
      prelude = ++i;
      continue;
    }
    // A rule: its declarations run to the next "}" outside comments and strings.
    std::size_t e = i + 1;
    while (e < n && css[e] != '}') {
      if (css[e] == '/' && e + 1 < n && css[e + 1] == '*') {
        const std::size_t ce = css.find("*/", e + 2);
        e = ce == npos ? n : ce + 2;
      } else if (css[e] == '"' || css[e] == '\'') {
        const std::size_t se = css.find(css[e], e + 1);
        e = se == npos ? n : se + 1;
      } else {
        ++e;
      }
    }
    // For ".a{white-space:pre}" i is 2 and e is 18, so the 15 bytes between the braces are judged.
    // A rule left open runs to the end of the sheet and is still judged.
    if (declaresKeptWhiteSpace(css.substr(i + 1, std::min(e, n) - i - 1)))
      addSelectorClasses(css, p, i, classes);
    i = e < n ? e + 1 : n;
    prelude = i;
  }
}

// The views point into `page`, which must outlive them. An element without its end tag gives the
// rest of the page.
std::vector<std::string_view> inlineStyleSheets(std::string_view page) {
  std::vector<std::string_view> sheets;
  for (std::size_t at = text::find(page, "<style"); at != npos;) {
    const std::size_t gt = page.find('>', at);
    if (gt == npos) break;
    const std::size_t close = text::find(page, "</style", gt + 1);
    const std::size_t e = close == npos ? page.size() : close;
    sheets.push_back(page.substr(gt + 1, e - gt - 1));
    if (close == npos) break;
    at = text::find(page, "<style", close + 1);
  }
  return sheets;
}

std::vector<std::string> linkedStyleSheets(std::string_view page) {
  std::vector<std::string> hrefs;
  for (std::size_t at = text::find(page, "<link"); at != npos;
       at = text::find(page, "<link", at + 1)) {
    const std::size_t gt = page.find('>', at);
    if (gt == npos) break;
    const std::string_view tag = page.substr(at, gt + 1 - at);
    if (text::find(tagAttributeValue(tag, "rel"), "stylesheet") == npos) continue;
    std::string_view href = tagAttributeValue(tag, "href");
    // With neither sign present both finds give npos and the whole href stays; "a.css?v=2#x"
    // becomes "a.css".
    href = href.substr(0, std::min(href.find('?'), href.find('#')));
    if (href.empty() || href.front() == '/' || href.find(':') != npos) continue;
    hrefs.emplace_back(href);
  }
  return hrefs;
}

bool hasKeepSpaceClass(std::string_view t, std::size_t begin, std::size_t end,
                       const std::vector<std::string>& classes) {
  if (classes.empty()) return false;
  const std::string_view value = tagAttributeValue(t.substr(begin, end - begin), "class");
  for (std::size_t k = 0; k < value.size();) {
    while (k < value.size() && isSpaceByte(value[k])) ++k;
    std::size_t e = k;
    while (e < value.size() && !isSpaceByte(value[e])) ++e;
    // Names are compared whole: with "keep" listed, class="code keep" matches and class="keep2"
    // does not.
    if (e > k && std::binary_search(classes.begin(), classes.end(), value.substr(k, e - k)))
      return true;
    k = e;
  }
  return false;
}

}  // namespace trimora::markup
