// Style compaction, the XHTML test and quotation mark removal.
#include <algorithm>
#include <iterator>
#include <utility>
#include <string>

#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// ": " -> ":" and then "; " -> ";" (one pass each) outside strings, of the
// value [b, e) of t. The two passes take out the same blanks as one: a
// blank the first takes out follows a ":", never a ";".
void compactDeclarations(Rewrite& w, std::string_view t, std::size_t b, std::size_t e) {
  const std::string_view v = t.substr(b, e - b);
  DeclarationStrings strings;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t skip = strings.step(v, i);
    if (skip > 0) {
      i += skip - 1;
      continue;
    }
    const char c = v[i];
    if (!strings.inside() && (c == ':' || c == ';') && i + 1 < v.size() && v[i + 1] == ' ')
      w.erase(b + ++i, 1);
  }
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
  if (q == npos || q + 1 >= tag.size()) return npos;
  const char after = tag[q + 1];
  if (!(isSpaceByte(after) || after == '>')) return npos;
  return q;
}

bool linkOrSourceKeepsQuotes(std::string_view value, std::size_t candidateLength, bool link) {
  if (candidateLength >= 300) return true;
  if (anyOf(value, "% #@?&~{}!/")) return true;
  if (link && (text::containsBytes(value, "void") || text::containsBytes(value, "javascript")))
    return true;
  return !valueSafeUnquoted(value);
}

const std::string_view kDimensions[] = {"height", "width", "border", "vspace", "hspace"};

// Writes the start of the tag at `at` as `lower` (its own letters in small
// letters), unless it is written so already.
void lowerStart(Rewrite& w, std::size_t at, std::string_view tag, std::string_view lower) {
  if (tag.substr(0, lower.size()) != lower) w.replace(at, lower.size(), lower);
}

// The quotes at `open` and `close` go. The value between them, raw while
// quoted, reads the same without them (no blank, quote, "=", "<" or ">"),
// so the scan follows when it has that raw span: it forgets it.
bool dropQuotes(Rewrite& w, TextWork& work, const MarkupScan& scan, std::size_t open,
                std::size_t close) {
  w.erase(open, 1);
  w.erase(close, 1);
  const auto& raw = scan.raw();
  const auto it = std::lower_bound(raw.begin(), raw.end(), open + 1,
                                   [](const Span& s, std::size_t b) { return s.begin < b; });
  if (it == raw.end() || it->begin != open + 1 || it->end != close) return false;
  work.goneRaw().push_back(open + 1);
  return true;
}

// An image tag beginning "<img src=" (any case) and ending with ">": the
// quotes that the source and the sizes do not need go. False when the scan
// cannot follow.
bool editImageTag(Rewrite& w, TextWork& work, const MarkupScan& scan, std::size_t at,
                  std::string_view t) {
  lowerStart(w, at, t, "<img src=");
  std::size_t drops[2 * (std::size(kDimensions) + 1)];  // quote positions to remove
  std::size_t nDrops = 0;
  // Image sizes: the first attribute of each name.
  for (std::string_view name : kDimensions) {
    std::size_t i = 4;
    while (i < t.size()) {
      // Walk attributes: name [= value].
      while (i < t.size() && isSpaceByte(t[i])) ++i;
      if (i >= t.size() || t[i] == '>') break;
      const std::size_t nb = i;
      while (i < t.size() && !isSpaceByte(t[i]) && t[i] != '=' && t[i] != '>') ++i;
      const std::string_view n = t.substr(nb, i - nb);
      std::size_t vb = npos;
      if (i < t.size() && t[i] == '=') {
        ++i;
        if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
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
          const std::string_view v = t.substr(vb + 1, q == npos ? 0 : q - vb - 1);
          if (q != npos && !anyOf(v, "%#") && valueSafeUnquoted(v)) {
            drops[nDrops++] = vb;
            drops[nDrops++] = q;
          }
        }
        break;  // only the first attribute of that name
      }
    }
  }
  // The source, quoted directly after "=".
  const std::size_t q = closingQuote(t, 9);
  if (q != npos) {
    const std::string_view v = t.substr(10, q - 10);
    if (!linkOrSourceKeepsQuotes(v, q + 1, false)) {
      drops[nDrops++] = 9;
      drops[nDrops++] = q;
    }
  }
  for (std::size_t k = 1; k < nDrops; ++k)  // a few positions: in order by insertion
    for (std::size_t j = k; j > 0 && drops[j - 1] > drops[j]; --j)
      std::swap(drops[j - 1], drops[j]);
  // Quoted values do not overlap: in order, the positions pair up.
  bool follows = true;
  for (std::size_t k = 0; k + 1 < nDrops; k += 2)
    follows &= dropQuotes(w, work, scan, at + drops[k], at + drops[k + 1]);
  return follows;
}

// A link tag beginning "<a href=" (any case). False when the scan cannot
// follow.
bool editLinkTag(Rewrite& w, TextWork& work, const MarkupScan& scan, std::size_t at,
                 std::string_view t) {
  lowerStart(w, at, t, "<a href=");
  const std::size_t q = closingQuote(t, 8);
  if (q == npos) return true;
  const std::string_view v = t.substr(9, q - 9);
  if (linkOrSourceKeepsQuotes(v, q + 1, true)) return true;
  return dropQuotes(w, work, scan, at + 8, at + q);
}

}  // namespace

std::size_t DeclarationStrings::step(std::string_view v, std::size_t i) {
  char quote = 0;
  std::size_t length = 0;
  if (v[i] == '\'') {
    quote = '\'', length = 1;
  } else if (v[i] == '\\' && quote_ != 0) {
    return std::min<std::size_t>(2, v.size() - i);
  } else if (v[i] == '&') {
    static constexpr std::pair<std::string_view, char> kQuotes[] = {
        {"&quot;", '"'}, {"&#34;", '"'}, {"&#x22;", '"'}, {"&#39;", '\''}, {"&apos;", '\''},
        {"&#x27;", '\''}};
    for (const auto& [reference, q] : kQuotes)
      if (text::startsWithCI(v.substr(i), reference)) {
        quote = q, length = reference.size();
        break;
      }
  }
  if (quote == 0) return 0;
  if (quote_ == 0)
    quote_ = quote;
  else if (quote_ == quote)
    quote_ = 0;
  return length;
}

bool valueSafeUnquoted(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v) {
    if (isSpaceByte(c) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>' || c == '`')
      return false;
  }
  return true;
}

void compactStyleAttributes(std::string& text, TextWork& work) {
  const std::string_view t = text;
  // With a scan in hand its tags are looked at directly.
  if (!work.has(t, ScanOptions{}) && !text::contains(t, "<div style=") &&
      !text::contains(t, "<span style="))
    return;
  const MarkupScan& scan = work.scan(t, ScanOptions{});
  Rewrite w(t, work);
  for (const Tag& tag : scan.tags()) {
    if (tag.isEnd || (tag.name != "div" && tag.name != "span")) continue;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    const std::string_view prefix = tag.name == "div" ? "<div style=" : "<span style=";
    if (!text::startsWithCI(whole, prefix)) continue;
    lowerStart(w, tag.begin, whole, prefix);
    const std::string_view rest = whole.substr(prefix.size());
    if (whole.ends_with(">") && whole.size() < 300 && rest.starts_with("\"")) {
      const std::size_t q = rest.find('"', 1);
      const std::size_t value = tag.begin + prefix.size() + 1;
      if (q != npos) compactDeclarations(w, t, value, value + q - 1);
    }
  }
  // Letter case and blanks inside a quoted value: lexed as before.
  w.finish(text, true);
}

bool pageIsXHTML(std::string_view t, std::string_view pageName, bool allCodeXHTML) {
  if (allCodeXHTML || text::contains(pageName, ".xml")) return true;
  const std::size_t d = text::find(t, "!DOCTYPE");
  const std::string_view window = t.substr(d == npos ? 0 : d, 150);
  return text::contains(window, "XHTML") || text::contains(t, "xmlns");
}

void removeQuotationMarks(std::string& text, TextWork& work) {
  const std::string_view t = text;
  if (!work.has(t, ScanOptions{}) && !text::contains(t, "<a href=") &&
      !text::contains(t, "<img src="))
    return;
  const MarkupScan& scan = work.scan(t, ScanOptions{});
  Rewrite w(t, work);
  bool follows = true;
  for (const Tag& tag : scan.tags()) {
    if (tag.isEnd || (tag.name != "a" && tag.name != "img")) continue;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    if (tag.name == "a" && text::startsWithCI(whole, "<a href=")) {
      follows &= editLinkTag(w, work, scan, tag.begin, whole);
    } else if (tag.name == "img" && text::startsWithCI(whole, "<img src=")) {
      // Without its ">" the tag is passed over; only its start is written
      // in small letters.
      if (whole.ends_with(">"))
        follows &= editImageTag(w, work, scan, tag.begin, whole);
      else
        lowerStart(w, tag.begin, whole, "<img src=");
    }
  }
  w.finish(text, follows);
}

std::string compactStyleAttributes(std::string_view t) {
  return onCopy(t, [&](std::string& s, TextWork& w) { compactStyleAttributes(s, w); });
}

std::string removeQuotationMarks(std::string_view t) {
  return onCopy(t, [&](std::string& s, TextWork& w) { removeQuotationMarks(s, w); });
}

}  // namespace trimora::markup
