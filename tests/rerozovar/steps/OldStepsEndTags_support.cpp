// The step as it was first written (src/rerozovar/steps/EndTags.cpp), for the
// comparison tests of OldSteps.h.
// Tag spacing and end tags that HTML does not need.
#include <algorithm>
#include <array>
#include <string>

#include "rerozovar/steps/MarkupSteps.h"
#include "rerozovar/steps/OldSteps.h"
#include "text/Text.h"

namespace trimora::markup::old {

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

// "</br>" stays, as in the new step: it is a line break of its own.
constexpr std::array<std::string_view, 12> kVoidEndTags{
    "</AREA>", "</BASE>",  "</BASEFONT>", "</COL>",  "</FRAME>", "</HR>",
    "</IMG>",  "</INPUT>", "</LINK>",     "</ISINDEX>", "</META>", "</PARAM>"};
constexpr std::array<std::string_view, 6> kOptionalEndTags{"</DD>",    "</DT>",    "</TBODY>",
                                                           "</TFOOT>", "</THEAD>", "</COLGROUP>"};

}  // namespace

std::string tidyTagSpacing(std::string_view t) {
  std::string s(t);
  // A loosely written tag first, so that its blank before ">" goes too.
  if (s.find("< ") != npos) {
    const MarkupScan scan(s, ScanOptions{});
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    for (std::size_t p = s.find("< "); p != npos; p = s.find("< ", p + 1)) {
      if (!scan.editable(p, p + 2) || scan.tagContaining(p) || !opensLooseTag(s, p)) continue;
      // The blanks after "<" go; blanks before the ">" go with the next pass.
      std::size_t j = p + 1;
      while (j < s.size() && s[j] == ' ') ++j;
      out.append(s, copied, p + 1 - copied);
      copied = j;
    }
    if (copied) {
      out.append(s, copied, npos);
      s = std::move(out);
    }
  }
  if (s.find(" >") != npos) {
    const MarkupScan scan(s, ScanOptions{});
    s = replaceWhere(s, " >", ">", scan, false,
                     [&](std::size_t hit) { return scan.tagEndingAt(hit + 2) != nullptr; });
  }
  for (std::string_view find : kAttributeSpacing) {
    if (s.find(find) == npos) continue;
    const MarkupScan scan(s, ScanOptions{});
    std::string repl(find);
    repl.erase(repl.find(' '), 1);
    s = replaceWhere(s, find, repl, scan, false, [&](std::size_t hit) {
      const Tag* tag = scan.tagContaining(hit);
      return tag && !tag->isEnd && !tag->isMarker && tag->name != "!--" && hit > tag->begin + 1;
    });
  }
  return s;
}

std::string removeEndTags(std::string_view t, bool removeOptional) {
  if (t.find("</") == npos) return std::string(t);
  const MarkupScan scan(t, ScanOptions{});
  std::string out;
  out.reserve(t.size());
  std::size_t copied = 0;
  const std::vector<Tag>& tags = scan.tags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& tag = tags[i];
    if (!tag.isEnd) continue;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    auto listed = [&](auto& list) {
      return std::any_of(list.begin(), list.end(),
                         [&](std::string_view e) { return text::equalsCI(whole, e); });
    };
    // Which optional end tags may go is one rule, the optimizer's own.
    if (!listed(kVoidEndTags) &&
        !(removeOptional && listed(kOptionalEndTags) && markup::optionalEndTagMayGo(t, tags, i)))
      continue;
    out.append(t.substr(copied, tag.begin - copied));
    copied = tag.end;
  }
  out.append(t.substr(copied));
  return out;
}

}  // namespace trimora::markup::old
