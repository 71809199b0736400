// What a page's style rules say of the white space of its elements.
#include "rerozovar/steps/PageStyles.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/steps/MarkupScan.h"
#include "text/LinkPaths.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isNameByte(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A name of a selector as the markup writes it: "md\:inline" is the class
// "md:inline".
std::string unescapedLower(std::string_view s) {
  std::string l;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '\\' && k + 1 < s.size()) ++k;
    l.push_back(text::lowerAscii(s[k]));
  }
  return l;
}

// Sorts the names and drops their repeats.
void sortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

void sortKeys(StyleKeys& keys) {
  sortNames(keys.elements);
  sortNames(keys.classes);
  sortNames(keys.ids);
}

// Merges the sorted names of more into the sorted names of into.
void addAll(const std::vector<std::string>& more, std::vector<std::string>& into) {
  if (more.empty()) return;
  std::vector<std::string> merged;
  merged.reserve(into.size() + more.size());
  std::set_union(std::make_move_iterator(into.begin()), std::make_move_iterator(into.end()),
                 more.begin(), more.end(), std::back_inserter(merged));
  into = std::move(merged);
}

bool has(const std::vector<std::string>& sorted, std::string_view name) {
  return std::binary_search(sorted.begin(), sorted.end(), name);
}

// Calls value(v) with the first word of the value of every declaration of
// `property` in the block (letters and "-", as written).
template <class Value>
bool anyValue(std::string_view block, std::string_view property, Value value) {
  for (std::size_t at = text::find(block, property); at != npos;
       at = text::find(block, property, at + 1)) {
    if (at > 0 && isNameByte(block[at - 1])) continue;
    std::size_t k = at + property.size();
    while (k < block.size() && isSpaceByte(block[k])) ++k;
    if (k >= block.size() || block[k] != ':') continue;
    ++k;
    while (k < block.size() && isSpaceByte(block[k])) ++k;
    std::size_t v = k;
    while (v < block.size() && (isAsciiLetter(block[v]) || block[v] == '-')) ++v;
    if (value(block.substr(k, v - k))) return true;
  }
  return false;
}

// [b, e) of css, from `from` on: the first byte at nesting level 0 (outside
// brackets, parentheses and strings) for which `stop` holds, or e.
template <class Stop>
std::size_t atLevelZero(std::string_view css, std::size_t from, std::size_t e, Stop stop) {
  int depth = 0;
  for (std::size_t k = from; k < e; ++k) {
    const char c = css[k];
    if (c == '"' || c == '\'') {
      const std::size_t q = css.find(c, k + 1);
      k = q == npos || q >= e ? e - 1 : q;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (depth == 0 && stop(k)) {
      return k;
    }
  }
  return e;
}

bool isCombinator(char c) { return isSpaceByte(c) || c == '>' || c == '+' || c == '~'; }

// The elements that the selector [b, e) names by its last compound.
void addSelectorKeys(std::string_view css, std::size_t b, std::size_t e, StyleKeys& keys) {
  while (b < e && isSpaceByte(css[b])) ++b;
  while (e > b && isSpaceByte(css[e - 1])) --e;
  if (b == e) return;
  // The last compound begins after the last combinator outside brackets.
  std::size_t c = b;
  for (std::size_t k = b; (k = atLevelZero(css, k, e, [&](std::size_t p) {
                             return isCombinator(css[p]);
                           })) < e;
       ++k)
    c = k + 1;
  std::string element;
  std::vector<std::string> classes, ids;
  std::size_t k = c;
  auto word = [&](std::size_t from) {
    std::size_t w = from;
    while (w < e && (isNameByte(css[w]) || css[w] == '\\')) w += css[w] == '\\' ? 2 : 1;
    return std::min(w, e);
  };
  if (k < e && css[k] != '*' && isNameByte(css[k])) {
    const std::size_t w = word(k);
    element = unescapedLower(css.substr(k, w - k));
    k = w;
  }
  while (k < e) {
    const char ch = css[k];
    if (ch == '.' || ch == '#') {
      const std::size_t w = word(k + 1);
      if (w > k + 1)
        (ch == '.' ? classes : ids).push_back(unescapedLower(css.substr(k + 1, w - k - 1)));
      k = w;
    } else if (ch == '[') {
      k = atLevelZero(css, k + 1, e, [&](std::size_t p) { return css[p] == ']'; }) + 1;
    } else if (ch == ':') {
      // A pseudo-element is a box of its own, not the element's.
      if (k + 1 < e && css[k + 1] == ':') return;
      const std::size_t w = word(k + 1);
      const std::string pseudo = text::toLowerAscii(css.substr(k + 1, w - k - 1));
      if (pseudo == "before" || pseudo == "after" || pseudo == "first-line" ||
          pseudo == "first-letter")
        return;
      k = w;
      if (k < e && css[k] == '(')
        k = atLevelZero(css, k + 1, e, [&](std::size_t p) { return css[p] == ')'; }) + 1;
    } else {
      ++k;
    }
  }
  if (!classes.empty() || !ids.empty()) {
    for (std::string& n : classes) keys.classes.push_back(std::move(n));
    for (std::string& n : ids) keys.ids.push_back(std::move(n));
  } else if (!element.empty()) {
    keys.elements.push_back(std::move(element));
  } else {
    keys.all = true;
  }
}

// Each selector of the list [b, e).
void addSelectorListKeys(std::string_view css, std::size_t b, std::size_t e, StyleKeys& keys) {
  for (std::size_t k = b;;) {
    const std::size_t comma = atLevelZero(css, k, e, [&](std::size_t p) { return css[p] == ','; });
    addSelectorKeys(css, k, comma, keys);
    if (comma >= e) return;
    k = comma + 1;
  }
}

// The path a sheet's href names on the same site, without its query and
// fragment; "" for none, or for one of another site (a scheme, "//host").
std::string_view sameSitePath(std::string_view href) {
  href = href.substr(0, href.find_first_of("?#"));
  if (href.starts_with("//") || href.find(':') != npos) return {};
  return href;
}

}  // namespace

void StyleKeys::add(const StyleKeys& more) {
  addAll(more.elements, elements);
  addAll(more.classes, classes);
  addAll(more.ids, ids);
  all = all || more.all;
}

bool StyleKeys::names(std::string_view lowerName, std::string_view tag) const {
  if (lowerName.empty() || lowerName[0] == '!' || lowerName[0] == '?') return false;
  if (all || has(elements, lowerName)) return true;
  if (classes.empty() && ids.empty()) return false;
  const auto read = attributes::parseStartTag(tag, 0, lowerName.size());
  if (!read) return false;
  // Letter case is not asked: a page in quirks mode matches classes
  // without it.
  if (const attributes::TagAttribute* id = read->find("id"); id && !ids.empty() &&
                                                             has(ids, text::toLowerAscii(id->value)))
    return true;
  const attributes::TagAttribute* cls = read->find("class");
  if (!cls || classes.empty()) return false;
  const std::string_view value = cls->value;
  for (std::size_t k = 0; k < value.size();) {
    while (k < value.size() && isSpaceByte(value[k])) ++k;
    std::size_t e = k;
    while (e < value.size() && !isSpaceByte(value[e])) ++e;
    if (e > k && has(classes, text::toLowerAscii(value.substr(k, e - k)))) return true;
    k = e;
  }
  return false;
}

void PageStyles::add(const PageStyles& more) {
  keepSpace.add(more.keepSpace);
  inlineBoxes.add(more.inlineBoxes);
  addAll(more.inlineEnds, inlineEnds);
  inlineByAttribute = inlineByAttribute || more.inlineByAttribute;
}

bool PageStyles::inlineBox(std::string_view lowerName, std::string_view tag) const {
  return inlineBoxes.names(lowerName, tag) || (inlineByAttribute && declaresInlineDisplay(tag));
}

bool PageStyles::inlineEnd(std::string_view lowerName) const {
  return inlineBoxes.all || has(inlineBoxes.elements, lowerName) || has(inlineEnds, lowerName);
}

bool declaresKeptWhiteSpace(std::string_view block) {
  return anyValue(block, "white-space",
                  [](std::string_view v) {
                    return text::find(v, "pre") != npos || text::equalsCI(v, "break-spaces");
                  }) ||
         anyValue(block, "white-space-collapse", [](std::string_view v) {
           return text::startsWithCI(v, "preserve") || text::equalsCI(v, "break-spaces");
         });
}

bool declaresInlineDisplay(std::string_view block) {
  return anyValue(block, "display", [](std::string_view v) {
    return text::find(v, "inline") != npos || text::equalsCI(v, "contents");
  });
}

void addStyleRules(std::string_view css, PageStyles& into) {
  if (text::find(css, "white-space") == npos && text::find(css, "display") == npos) return;
  // The names are gathered as the rules give them, then sorted once.
  PageStyles styles;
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
    const std::string_view declarations = css.substr(i + 1, std::min(e, n) - i - 1);
    if (declaresKeptWhiteSpace(declarations)) addSelectorListKeys(css, p, i, styles.keepSpace);
    if (declaresInlineDisplay(declarations)) addSelectorListKeys(css, p, i, styles.inlineBoxes);
    i = e < n ? e + 1 : n;
    prelude = i;
  }
  sortKeys(styles.keepSpace);
  sortKeys(styles.inlineBoxes);
  into.add(styles);
}

void addInlineEnds(std::string_view page, PageStyles& styles) {
  const StyleKeys& boxes = styles.inlineBoxes;
  const bool byRule = !boxes.classes.empty() || !boxes.ids.empty();
  const bool byAttribute = text::find(page, "display") != npos;
  if (!byRule && !byAttribute) return;
  std::vector<std::string> ends;
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& m) {
    const std::string name = text::toLowerAscii(m.name);
    if (!isBoundaryElement(name)) return;
    const std::string_view tag = page.substr(m.tag.begin, m.tag.close + 1 - m.tag.begin);
    const bool attribute = byAttribute && declaresInlineDisplay(tag);
    styles.inlineByAttribute = styles.inlineByAttribute || attribute;
    if (styles.inlineEnd(name)) return;  // named by its name already
    if (attribute || (byRule && boxes.names(name, tag))) ends.push_back(name);
  });
  sortNames(ends);
  addAll(ends, styles.inlineEnds);
}

std::vector<std::string> styleImports(std::string_view css) {
  std::vector<std::string> hrefs;
  for (std::size_t at = text::find(css, "@import"); at != npos;
       at = text::find(css, "@import", at + 1)) {
    std::size_t k = at + 7;
    while (k < css.size() && isSpaceByte(css[k])) ++k;
    const bool url = text::startsWithCI(css.substr(k), "url(");
    if (url) {
      k += 4;
      while (k < css.size() && isSpaceByte(css[k])) ++k;
    }
    std::size_t e;
    if (k < css.size() && (css[k] == '"' || css[k] == '\'')) {
      e = css.find(css[k], k + 1);
      ++k;
    } else if (url) {
      e = css.find(')', k);
      while (e != npos && e > k && isSpaceByte(css[e - 1])) --e;
    } else {
      continue;
    }
    if (e == npos) break;
    const std::string_view href = sameSitePath(css.substr(k, e - k));
    if (!href.empty()) hrefs.emplace_back(href);
  }
  return hrefs;
}

std::string sheetPath(std::string_view href, std::string_view from, std::string_view top) {
  if (href.empty() || top.empty() || !from.starts_with(top)) return {};
  const auto file = links::linkedFile(href, from.substr(top.size()), "");
  return file ? std::string(top) + *file : std::string();
}

std::string pageBase(std::string_view page) {
  std::string href;
  if (text::find(page, "<base") == npos) return href;
  bool found = false;
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& m) {
    if (found || !text::equalsCI(m.name, "base")) return;
    const std::string_view tag = page.substr(m.tag.begin, m.tag.close + 1 - m.tag.begin);
    if (const auto read = attributes::parseStartTag(tag, 0, m.name.size()))
      if (const attributes::TagAttribute* a = read->find("href")) {
        href = links::linkFromAttribute(a->value);
        found = true;
      }
  });
  return href;
}

const SheetStyles::Sheet& SheetStyles::sheet(const std::string& path, const std::string& top,
                                             const Read& read) {
  std::shared_ptr<Sheet> entry;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Sheet>& at = sheets_[path];
    if (!at) at = std::make_shared<Sheet>();
    entry = at;
  }
  // Read once, without the lock: pages that link other sheets need not
  // wait; a page that needs the same sheet meanwhile waits for it.
  std::call_once(entry->read, [&] {
    std::string css;
    if (!read(path, css)) return;
    addStyleRules(css, entry->own);
    const std::string from = path.substr(0, path.rfind('/') + 1);
    for (const std::string& href : styleImports(css)) {
      std::string imported = sheetPath(href, from, top);
      if (!imported.empty()) entry->imports.push_back(std::move(imported));
    }
  });
  return *entry;
}

const PageStyles& SheetStyles::of(const std::string& path, const std::string& top,
                                  const Read& read) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  }
  // Every sheet the imports reach, each once however many sheets import
  // it (a circle ends where it comes back), level by level: a chain of
  // imports deeper than this is cut.
  constexpr std::size_t kDeepest = 16;
  PageStyles styles;
  std::unordered_set<std::string> seen{path};
  std::vector<std::string> level{path};
  for (std::size_t depth = 0; depth < kDeepest && !level.empty(); ++depth) {
    std::vector<std::string> next;
    for (const std::string& p : level) {
      const Sheet& s = sheet(p, top, read);
      styles.add(s.own);
      for (const std::string& imported : s.imports)
        if (seen.insert(imported).second) next.push_back(imported);
    }
    level = std::move(next);
  }
  std::lock_guard lock(mutex_);
  return byPath_.emplace(path, std::move(styles)).first->second;
}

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
  // A "<link" before the tag's ">" is a part of the tag, as a browser
  // reads it: the next one is looked for after it.
  for (std::size_t at = text::find(page, "<link"), gt; at != npos;
       at = text::find(page, "<link", gt + 1)) {
    gt = page.find('>', at);
    if (gt == npos) break;
    const std::string_view tag = page.substr(at, gt + 1 - at);
    if (text::find(tagAttributeValue(tag, "rel"), "stylesheet") == npos) continue;
    const std::string link = links::linkFromAttribute(tagAttributeValue(tag, "href"));
    const std::string_view href = sameSitePath(link);
    if (!href.empty()) hrefs.emplace_back(href);
  }
  return hrefs;
}

}  // namespace trimora::markup
