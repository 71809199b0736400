// Tag spacing and end tags that HTML does not need.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isHtmlElement(std::string_view n) {
  static constexpr std::array<std::string_view, 94> kNames{
      "a",      "abbr",   "acronym", "address", "applet",  "area",     "b",        "base",
      "basefont", "bdo",  "big",     "blink",   "blockquote", "body",  "br",       "button",
      "caption", "center", "cite",   "code",    "col",     "colgroup", "dd",       "del",
      "dfn",    "dir",    "div",     "dl",      "dt",      "em",       "embed",    "fieldset",
      "font",   "form",   "frame",   "frameset", "h1",     "h2",       "h3",       "h4",
      "h5",     "h6",     "head",    "hr",      "html",    "i",        "iframe",   "img",
      "input",  "ins",    "isindex", "kbd",     "label",   "legend",   "li",       "link",
      "map",    "menu",   "meta",    "nobr",    "noframes", "noscript", "object",  "ol",
      "optgroup", "option", "p",     "param",   "pre",     "q",        "s",        "samp",
      "select", "small",  "span",    "strike",  "strong",  "sub",      "sup",      "table",
      "tbody",  "td",     "textarea", "tfoot",  "th",      "thead",    "title",    "tr",
      "tt",     "u",      "ul",      "var",     "wbr",     "marquee"};
  return std::find(kNames.begin(), kNames.end(), n) != kNames.end();
}

// "<" and blanks before a tag: "< i >" is a tag written loosely, "a < b" text.
bool opensLooseTag(std::string_view t, std::size_t lt) {
  std::size_t j = lt + 1;
  while (j < t.size() && t[j] == ' ') ++j;
  std::size_t k = j;
  if (k < t.size() && t[k] == '/') ++k;
  const std::size_t nb = k;
  while (k < t.size() && (isAsciiLetter(t[k]) || (k > nb && t[k] >= '0' && t[k] <= '9'))) ++k;
  if (k == nb || k >= t.size()) return false;
  if (!(t[k] == ' ' || t[k] == '>' || t[k] == '/')) return false;
  if (!isHtmlElement(text::toLowerAscii(t.substr(nb, k - nb)))) return false;
  const std::size_t gt = t.find_first_of("<>\r", k);
  if (gt == npos || t[gt] != '>' || gt - lt >= 300) return false;
  // Words without "=" after the name read as text ("< b and c >").
  const std::string_view rest = t.substr(k, gt - k);
  return rest.find_first_not_of(" /") == npos || rest.find('=') != npos;
}

constexpr std::array<std::string_view, 12> kAttributeSpacing{
    "HREF =", "href =", "HREF= ", "href= ", "SRC =", "src =",
    "SRC= ",  "src= ",  "DATA =", "data =", "DATA= ", "data= "};

// End tags of empty elements, which a browser drops. Not "</br>": a browser
// reads it as a line break of its own, so "<br></br>" shows two.
constexpr std::array<std::string_view, 12> kVoidEndTags{
    "</AREA>", "</BASE>",  "</BASEFONT>", "</COL>",  "</FRAME>", "</HR>",
    "</IMG>",  "</INPUT>", "</LINK>",     "</ISINDEX>", "</META>", "</PARAM>"};
constexpr std::array<std::string_view, 6> kOptionalEndTags{"</DD>",    "</DT>",    "</TBODY>",
                                                           "</TFOOT>", "</THEAD>", "</COLGROUP>"};

}  // namespace

namespace {

bool isAttributeTag(const Tag& tag) {
  return !tag.isEnd && !tag.isMarker && tag.name != "!--";
}

// An "=" with a blank on either side within the tag: without one no
// attribute spacing applies to it.
bool hasSpacedEquals(std::string_view t, const Tag& tag) {
  const char* const base = t.data();
  std::size_t p = tag.begin;
  while (p < tag.end) {
    const void* q = std::memchr(base + p, '=', tag.end - p);
    if (!q) return false;
    p = static_cast<std::size_t>(static_cast<const char*>(q) - base);
    if (t[p - 1] == ' ' || (p + 1 < tag.end && t[p + 1] == ' ')) return true;
    ++p;
  }
  return false;
}

// The attribute spacing passes on one start tag standing alone (it lexes
// alone as it does in its page: a tag reads no byte before its "<"). Each
// pass takes the blank of its matches out, left to right, judged on the
// scan of the tag as the pass finds it; `scan` and `hits` lend their room.
void tidyAttributeSpacing(std::string& tag, MarkupScan& scan, std::vector<std::size_t>& hits) {
  for (std::string_view find : kAttributeSpacing) {
    std::size_t hit = text::findBytes(tag, find);
    if (hit == npos) continue;
    scan.rebuild(tag, ScanOptions{});
    const std::size_t blank = find.find(' ');
    hits.clear();
    while (hit != npos) {
      const Tag* t = scan.tagContaining(hit);
      const bool takes = scan.editable(hit, hit + find.size()) && t && !t->isEnd &&
                         !t->isMarker && t->name != "!--" && hit > t->begin + 1;
      if (takes) hits.push_back(hit + blank);
      hit = text::findBytes(tag, find, takes ? hit + find.size() : hit + 1);
    }
    for (auto at = hits.rbegin(); at != hits.rend(); ++at) tag.erase(*at, 1);
  }
}

// The bytes of `before` that `after` (made of it by taking bytes out) no
// longer has, taken out of the text at `at`.
void eraseDropped(Rewrite& w, std::size_t at, std::string_view before, std::string_view after) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < before.size();) {
    if (j < after.size() && before[i] == after[j]) {
      ++i, ++j;
      continue;
    }
    std::size_t e = i + 1;
    while (e < before.size() && !(j < after.size() && before[e] == after[j])) ++e;
    w.erase(at + i, e - i);
    i = e;
  }
}

}  // namespace

void tidyTagSpacing(std::string& text, TextWork& work) {
  // A loosely written tag first, so that its blank before ">" goes too.
  if (text::containsBytes(text, "< ")) {
    const std::string_view t = text;
    const MarkupScan& scan = work.scan(t, ScanOptions{});
    Rewrite w(t, work);
    for (std::size_t p = text::findBytes(t, "< "); p != npos; p = text::findBytes(t, "< ", p + 1)) {
      if (!scan.editable(p, p + 2) || scan.tagContaining(p) || !opensLooseTag(t, p)) continue;
      // The blanks after "<" go; blanks before the ">" go with the next pass.
      std::size_t j = p + 1;
      while (j < t.size() && t[j] == ' ') ++j;
      w.erase(p + 1, j - p - 1);
    }
    w.finish(text, false);
  }
  // Then, tag by tag, a blank before the closing ">" and blanks around the
  // "=" of HREF, SRC and DATA: every match of those lies inside one tag.
  const std::string_view t = text;
  // Without a scan in hand, a page with none of the blanks is left as it is.
  if (!work.has(t, ScanOptions{}) && !text::containsBytes(t, " >") &&
      !text::containsBytes(t, " =") && !text::containsBytes(t, "= "))
    return;
  const MarkupScan& scan = work.scan(t, ScanOptions{});
  Rewrite w(t, work);
  std::string edited;
  MarkupScan tagScan;
  std::vector<std::size_t> hits;
  for (const Tag& tag : scan.tags()) {
    const bool blankBeforeClose = tag.end - tag.begin >= 2 && t[tag.end - 1] == '>' &&
                                  t[tag.end - 2] == ' ' && scan.editable(tag.end - 2, tag.end);
    const bool spacing = isAttributeTag(tag) && hasSpacedEquals(t, tag);
    if (spacing) {
      const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
      edited.assign(whole);
      if (blankBeforeClose) edited.erase(edited.size() - 2, 1);
      tidyAttributeSpacing(edited, tagScan, hits);
      eraseDropped(w, tag.begin, whole, edited);
    } else if (blankBeforeClose) {
      w.erase(tag.end - 2, 1);
    }
  }
  w.finish(text, true);
}

bool optionalEndTagMayGo(std::string_view t, const std::vector<Tag>& tags, std::size_t at) {
  const Tag& tag = tags[at];
  // White space after it would join the element it ends, not bring back
  // the formatting element it closed.
  if (tag.reopens) return false;
  const Tag* next = at + 1 < tags.size() ? &tags[at + 1] : nullptr;
  const std::size_t until = next ? next->begin : t.size();
  for (std::size_t k = tag.end; k < until; ++k)
    if (!isSpaceByte(t[k])) return false;
  if (!next) return true;
  if (next->isMarker) return false;  // a protected block may hold anything
  const std::string_view name = tag.name, nextName = next->name;
  if (name == "dd" || name == "dt") {
    if (next->isEnd) return nextName == "dl" || nextName == "div";
    return nextName == "dd" || nextName == "dt";
  }
  if (name == "colgroup") {
    // A col after it would join the group.
    if (next->isEnd) return nextName == "table";
    return nextName != "col" && !nextName.empty() && nextName[0] != '!';
  }
  // thead, tbody, tfoot: another section or the end of the table.
  if (next->isEnd) return nextName == "table";
  return nextName == "tbody" || nextName == "tfoot" || nextName == "thead";
}

void removeEndTags(std::string& text, bool removeOptional, TextWork& work) {
  if (!text::containsBytes(text, "</")) return;
  const std::string_view t = text;
  const MarkupScan& scan = work.scan(t, ScanOptions{});
  Rewrite w(t, work);
  bool follows = true;
  const std::vector<Tag>& tags = scan.tags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& tag = tags[i];
    if (!tag.isEnd) continue;
    const std::size_t n = tag.end - tag.begin;
    if (n < 5 || n > 11) continue;  // the lengths of the listed tags
    const std::string_view whole = t.substr(tag.begin, n);
    auto listed = [&](auto& list) {
      return std::any_of(list.begin(), list.end(),
                         [&](std::string_view e) { return text::equalsCI(whole, e); });
    };
    if (!listed(kVoidEndTags) &&
        !(removeOptional && listed(kOptionalEndTags) && optionalEndTagMayGo(t, tags, i)))
      continue;
    follows &= w.eraseTag(tag, scan);
  }
  w.finish(text, follows);
}

std::string tidyTagSpacing(std::string_view t) {
  return onCopy(t, [&](std::string& s, TextWork& w) { tidyTagSpacing(s, w); });
}

std::string removeEndTags(std::string_view t, bool removeOptional) {
  return onCopy(t, [&](std::string& s, TextWork& w) { removeEndTags(s, removeOptional, w); });
}

}  // namespace trimora::markup
