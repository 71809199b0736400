// The step as it was first written (src/rerozovar/steps/Quotes.cpp), for the
// comparison tests of OldSteps.h.
// Style compaction, the XHTML test and quotation mark removal.
#include <string>

#include "rerozovar/steps/MarkupSteps.h"
#include "rerozovar/steps/OldSteps.h"
#include "text/Text.h"

namespace trimora::markup::old {

namespace {

using text::npos;

// ": " -> ":" and then "; " -> ";" (one pass each) outside strings.
std::string compactDeclarations(std::string_view v) {
  // Copies s and leaves out a single blank after a mark, so a longer run only loses one: "a:  b"
  // becomes "a: b". Blanks before the mark stay.
  auto pass = [](std::string_view s, char mark) {
    std::string out;
    out.reserve(s.size());
    DeclarationStrings strings;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // A stretch that step() measures is copied as it stands; skip - 1 is added because the
      // loop's own ++i moves past its last byte.
      if (const std::size_t skip = strings.step(s, i); skip > 0) {
        out.append(s.substr(i, skip));
        i += skip - 1;
        continue;
      }
      const char c = s[i];
      out += c;
      if (!strings.inside() && c == mark && i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    return out;
  };
  // "color: red; " becomes "color:red; " in the inner pass and "color:red;" in the outer one.
  return pass(pass(v, ':'), ';');
}

bool anyOf(std::string_view v, std::string_view chars) {
  return v.find_first_of(chars) != npos;
}

// The quote at `open` (inside tag) closes at the returned position within
// the tag, or npos. The value may stand without quotes when the tests of
// `keeps` pass, the value reads the same unquoted, and the byte after the
// closing quote ends the value.
std::size_t closingQuote(std::string_view tag, std::size_t open) {
  if (open >= tag.size() || tag[open] != '"') return npos;
  const std::size_t q = tag.find('"', open + 1);
  // A byte must follow the closing quote, since the next test reads it; a tag cut off right there
  // keeps its quotes.
  if (q == npos || q + 1 >= tag.size()) return npos;
  const char after = tag[q + 1];
  if (!(isSpaceByte(after) || after == '>')) return npos;
  return q;
}

// True when the quotes must stay. candidateLength counts from the "<" of the tag through the
// closing quote, so a long value keeps its quotes. The slash is in the list: "img/a.gif" stays
// quoted while "a.gif" may lose its quotes. The two word tests apply to links only.
bool linkOrSourceKeepsQuotes(std::string_view value, std::size_t candidateLength, bool link) {
  if (candidateLength >= 300) return true;
  if (anyOf(value, "% #@?&~{}!/")) return true;
  if (link && (text::containsBytes(value, "void") || text::containsBytes(value, "javascript")))
    return true;
  return !valueSafeUnquoted(value);
}

const std::string_view kDimensions[] = {"height", "width", "border", "vspace", "hspace"};

// Expects a tag that starts with "<img src=" in any case. The new start has the same nine bytes in
// length, so positions in t match those in the tag. Quote pairs are only noted at first and taken
// out together at the end.
std::string editImageTag(std::string_view tag) {
  std::string t(tag);
  t.replace(0, 9, "<img src=");
  std::vector<std::pair<std::size_t, std::size_t>> drops;  // quote pairs to remove
  // Image sizes: the first attribute of each name.
  for (std::string_view name : kDimensions) {
    // The walk starts again after "<img" for each name, so the order of the attributes in the tag
    // does not matter.
    std::size_t i = 4;
    while (i < t.size()) {
      // Walk attributes: name [= value].
      while (i < t.size() && isSpaceByte(t[i])) ++i;
      if (i >= t.size() || t[i] == '>') break;
      const std::size_t nb = i;
      while (i < t.size() && !isSpaceByte(t[i]) && t[i] != '=' && t[i] != '>') ++i;
      const std::string_view n = std::string_view(t).substr(nb, i - nb);
      std::size_t vb = npos;
      // The "=" must touch the name. In width ="10" the name is found without a value, vb stays
      // npos and the quotes stay.
      if (i < t.size() && t[i] == '=') {
        ++i;
        if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
          // A quoted value is stepped over whole, so "width=" inside an alt text is not taken for
          // an attribute. Without a closing quote the walk ends.
          const std::size_t q = t.find(t[i], i + 1);
          vb = i;
          i = q == npos ? t.size() : q + 1;
        } else {
          while (i < t.size() && !isSpaceByte(t[i]) && t[i] != '>') ++i;
        }
      }
      if (text::equalsCI(n, name)) {
        if (vb != npos && t[vb] == '"') {
          const std::size_t q = closingQuote(t, vb);
          // The length is 0 when there is no usable closing quote, as q - vb - 1 would be
          // meaningless with npos.
          const std::string_view v = std::string_view(t).substr(vb + 1, q == npos ? 0 : q - vb - 1);
          if (q != npos && !anyOf(v, "%#") && valueSafeUnquoted(v)) drops.push_back({vb, q});
        }
        break;  // only the first attribute of that name
      }
    }
  }
  // The source, quoted directly after "=".
  const std::size_t q = closingQuote(t, 9);
  if (q != npos) {
    // In <img src="a.gif"> the quotes are at 9 and 15, so v is the five bytes from 10 and the
    // length passed on is 16.
    const std::string_view v = std::string_view(t).substr(10, q - 10);
    if (!linkOrSourceKeepsQuotes(v, q + 1, false)) drops.push_back({9, q});
  }
  std::string out;
  out.reserve(t.size());
  // Pairs were noted in the order of kDimensions, with the source last, not by position. Marking
  // them first avoids the shifts that erasing one by one would cause.
  std::vector<bool> gone(t.size(), false);
  for (auto [a, b] : drops) gone[a] = gone[b] = true;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (!gone[i]) out += t[i];
  return out;
}

std::string editLinkTag(std::string_view tag) {
  std::string t(tag);
  t.replace(0, 8, "<a href=");
  const std::size_t q = closingQuote(t, 8);
  // The start is already in small letters here, so a link that keeps its quotes can still differ
  // from the input.
  if (q == npos) return t;
  const std::string_view v = std::string_view(t).substr(9, q - 9);
  if (linkOrSourceKeepsQuotes(v, q + 1, true)) return t;
  // The closing quote goes first; erasing the one at 8 before it would move q by one.
  t.erase(q, 1);
  t.erase(8, 1);
  return t;
}

}  // namespace

bool valueSafeUnquoted(std::string_view v) {
  // An empty value needs its quotes: in width="" height="5" the bare "width=" would take the next
  // attribute as its value.
  if (v.empty()) return false;
  for (char c : v) {
    if (isSpaceByte(c) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>' || c == '`')
      return false;
  }
  return true;
}

std::string compactStyleAttributes(std::string_view t) {
  if (!text::contains(t, "<div style=") && !text::contains(t, "<span style=")) return std::string(t);
  const MarkupScan scan(t, ScanOptions{});
  std::string out;
  out.reserve(t.size());
  std::size_t copied = 0;
  for (const Tag& tag : scan.tags()) {
    if (tag.isEnd || (tag.name != "div" && tag.name != "span")) continue;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    const std::string_view prefix = tag.name == "div" ? "<div style=" : "<span style=";
    if (!text::startsWithCI(whole, prefix)) continue;
    std::string edited(prefix);
    std::string_view rest = whole.substr(prefix.size());
    // Only a double-quoted value directly after "=" in a complete tag under 300 bytes is
    // compacted. Other tags that reach this point just get their start in small letters.
    if (whole.ends_with(">") && whole.size() < 300 && rest.starts_with("\"")) {
      const std::size_t q = rest.find('"', 1);
      if (q != npos) {
        edited += '"';
        edited += compactDeclarations(rest.substr(1, q - 1));
        // What remains begins at the closing quote, which the append below writes back.
        rest = rest.substr(q);
      }
    }
    edited.append(rest);
    out.append(t.substr(copied, tag.begin - copied));
    out += edited;
    copied = tag.end;
  }
  out.append(t.substr(copied));
  return out;
}

bool pageIsXHTML(std::string_view t, std::string_view pageName, bool allCodeXHTML) {
  // ".xml" counts anywhere in the name, so "a.xml.html" is XHTML too.
  if (allCodeXHTML || text::contains(pageName, ".xml")) return true;
  const std::size_t d = text::find(t, "!DOCTYPE");
  // The 150 bytes begin at the doctype, or at the top of the page when there is none; "xmlns" is
  // looked for in the whole page.
  const std::string_view window = t.substr(d == npos ? 0 : d, 150);
  return text::contains(window, "XHTML") || text::contains(t, "xmlns");
}

// Handles only tags whose href or src comes first, one blank after the name; <img alt=""
// src="a.gif"> is left as it is, its sizes included.
std::string removeQuotationMarks(std::string_view t) {
  if (!text::contains(t, "<a href=") && !text::contains(t, "<img src=")) return std::string(t);
  const MarkupScan scan(t, ScanOptions{});
  std::string out;
  out.reserve(t.size());
  std::size_t copied = 0;
  for (const Tag& tag : scan.tags()) {
    if (tag.isEnd || (tag.name != "a" && tag.name != "img")) continue;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    std::string edited;
    if (tag.name == "a" && text::startsWithCI(whole, "<a href=")) {
      edited = editLinkTag(whole);
    } else if (tag.name == "img" && text::startsWithCI(whole, "<img src=")) {
      // Without its ">" the tag is passed over; only its start is written
      // in small letters.
      if (whole.ends_with(">")) {
        edited = editImageTag(whole);
      } else {
        edited = "<img src=" + std::string(whole.substr(9));
      }
    } else {
      // copied does not move here, so the skipped tag goes out with the next stretch of text.
      continue;
    }
    out.append(t.substr(copied, tag.begin - copied));
    out += edited;
    copied = tag.end;
  }
  out.append(t.substr(copied));
  return out;
}

}  // namespace trimora::markup::old
