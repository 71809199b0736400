/*
 * Puts line breaks back into a page in two passes: first it collects insertion offsets into the
 * untouched input, then it copies the input once and adds a line end and tabs at each offset. The
 * scan supplies the tags and says which bytes may be edited, and a fixed table picks the tags and
 * their indents. Offsets must stay ascending, because the copying pass only moves forward.
 */
#include "rerozovar/RestoreLineBreaks.h"

#include <utility>

#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora {
namespace {

// A tag that gets a break before it when ">" touches it, and the tabs
// after the break. Each name once in capitals and once in small letters;
// a tag whose name begins with a listed one (<TRACK, <HEADER) counts too.
struct BreakRule {
  std::string_view tag;
  std::string_view indent;
};

constexpr BreakRule kRules[] = {
    {"<SCRIPT", ""},  {"<script", ""},  {"</SCRIPT", ""},  {"</script", ""},
    {"<TABLE", ""},   {"<table", ""},   {"<TR", "\t"},     {"<tr", "\t"},
    {"<TD", "\t\t"},  {"<td", "\t\t"},  {"</TR", "\t"},    {"</tr", "\t"},
    {"</TD", "\t\t"}, {"</td", "\t\t"}, {"</TABLE", ""},   {"</table", ""},
    {"<HEAD", ""},    {"<head", ""},    {"</HEAD", ""},    {"</head", ""},
    {"<TITLE", ""},   {"<title", ""},   {"<FRAME", ""},    {"<frame", ""},
    {"</FRAME", ""},  {"</frame", ""},  {"<DIV", ""},      {"<div", ""},
    {"</DIV", ""},    {"</div", ""},    {"<AREA", ""},     {"<area", ""},
};

// Compares by exact prefix, so a mixed-case name such as "<Table" gets no rule. No listed tag is a
// prefix of another, so the table's order does not affect the result.
const BreakRule* ruleAt(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  for (const BreakRule& rule : kRules)
    if (rest.substr(0, rule.tag.size()) == rule.tag) return &rule;
  return nullptr;
}

}  // namespace

std::string_view pageLineEnd(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  // A "\r" counts as half of a pair only if "\n" follows at once: "a\r\nb" gives "\r\n", while
  // "a\rb" or a final "\r" gives "\r".
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

bool restoresReturnsIn(std::string_view name, const std::vector<std::string>& extensions) {
  return GlobalThings::ThisFileNameOK(name, extensions) && !FileKinds::isImageName(name);
}

RestoredPage RestoreLineBreaks(std::string_view text, std::string_view name,
                               const std::vector<std::string>& extensions) {
  RestoredPage page;
  if (!restoresReturnsIn(name, extensions)) {
    page.message = "Returns are only restored in web pages: \"" + std::string(name) +
                   "\" was left as it was.";
    return page;
  }
  page.accepted = true;

  markup::ScanOptions options;
  options.inlineCode = true;   // scripts, styles, <pre> and server code stay as they are
  options.rawComments = true;  // and so do comments
  const markup::MarkupScan scan(text, options);
  const std::string_view eol = pageLineEnd(text);

  // Where breaks go, in ascending order, with the tabs that follow them.
  std::vector<std::pair<std::size_t, std::string_view>> breaks;
  for (const markup::Tag& tag : scan.tags()) {
    const std::size_t at = tag.begin;
    // The test for offset 0 must come first, since the next ones read the byte before the tag.
    // Both that ">" and the tag's "<" have to be editable.
    if (at == 0 || tag.isMarker || text[at - 1] != '>' || !scan.editable(at - 1, at + 1)) continue;
    if (const BreakRule* rule = ruleAt(text, at)) breaks.emplace_back(at, rule->indent);
  }
  if (FileKinds::nameHas(name, ".tpl")) {
    std::vector<std::pair<std::size_t, std::string_view>> merged;
    merged.reserve(breaks.size());
    std::size_t next = 0;
    for (std::size_t p = text.find("}{"); p != std::string_view::npos; p = text.find("}{", p + 1)) {
      if (!scan.editable(p, p + 2) || scan.tagContaining(p)) continue;
      while (next < breaks.size() && breaks[next].first <= p) merged.push_back(breaks[next++]);
      merged.emplace_back(p + 1, "");
    }
    merged.insert(merged.end(), breaks.begin() + static_cast<std::ptrdiff_t>(next), breaks.end());
    breaks = std::move(merged);
  }

  // Two is the longest indent, so the result fits without growing.
  page.text.reserve(text.size() + breaks.size() * (eol.size() + 2));
  std::size_t copied = 0;
  for (const auto& [at, indent] : breaks) {
    page.text.append(text.substr(copied, at - copied));
    page.text.append(eol);
    page.text.append(indent);
    // Nothing is skipped in the input: "<tr><td>" has one break at 4 and becomes "<tr>", the line
    // end, two tabs, "<td>".
    copied = at;
  }
  page.text.append(text.substr(copied));
  page.message = std::string(text::contains(page.text, "<table") ? kMostReturnsRestored
                                                                  : kFewReturnsRestored);
  return page;
}

}  // namespace trimora
