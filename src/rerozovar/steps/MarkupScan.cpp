#include "rerozovar/steps/MarkupScan.h"

#include <algorithm>

#include "rerozovar/BlockProtection.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isNameByte(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
         c == '.';
}

// Elements whose content is not markup (or whose white space shows) while
// they stand in the text. Scripts, styles and preformatted blocks are cut
// out of a separated page; the others never are.
bool isRawTextElement(std::string_view name, bool inlineCode) {
  // A title's text is not markup either: "<!--" there is part of the title.
  if (name == "textarea" || name == "title" || name == "xmp" || name == "plaintext" ||
      name == "listing")
    return true;
  if (!inlineCode) return false;
  return name == "script" || name == "style" || name == "pre" || name == "server" ||
         name == "cfscript";
}

}  // namespace

bool isBoundaryElement(std::string_view n) {
  // Looked up for every tag of every scan: by the first byte, then whole.
  if (n.empty() || n.size() > 10) return false;
  switch (n[0]) {
    case '!':
      return n == "!doctype";
    case '?':
      return n == "?xml";
    case 'a':
      return n == "address" || n == "article" || n == "aside";
    case 'b':
      return n == "base" || n == "basefont" || n == "blockquote" || n == "body" || n == "br";
    case 'c':
      return n == "caption" || n == "center" || n == "col" || n == "colgroup";
    case 'd':
      return n == "dd" || n == "details" || n == "dialog" || n == "dir" || n == "div" || n == "dl" ||
             n == "dt";
    case 'f':
      return n == "fieldset" || n == "figcaption" || n == "figure" || n == "footer" || n == "form" ||
             n == "frame" || n == "frameset";
    case 'h':
      return n == "h1" || n == "h2" || n == "h3" || n == "h4" || n == "h5" || n == "h6" ||
             n == "head" || n == "header" || n == "hgroup" || n == "hr" || n == "html";
    case 'i':
      return n == "isindex";
    case 'l':
      return n == "legend" || n == "li" || n == "link" || n == "listing";
    case 'm':
      return n == "main" || n == "menu" || n == "meta";
    case 'n':
      return n == "nav" || n == "noframes";
    case 'o':
      return n == "ol" || n == "optgroup" || n == "option";
    case 'p':
      return n == "p" || n == "param" || n == "pre";
    case 's':
      return n == "section" || n == "summary";
    case 't':
      return n == "table" || n == "tbody" || n == "td" || n == "tfoot" || n == "th" || n == "thead" ||
             n == "title" || n == "tr";
    case 'u':
      return n == "ul";
    default:
      return false;
  }
}

ScanOptions scanOptionsFor(bool isSeparated, std::string_view pageName) {
  ScanOptions o;
  if (isSeparated) return o;
  o.inlineCode = true;
  // Script, style-sheet and Lasso pages are code through and through.
  if (text::contains(pageName, ".js") || text::contains(pageName, ".vbs") ||
      text::contains(pageName, ".css") || text::contains(pageName, ".las"))
    o.wholeCode = true;
  return o;
}

MarkupScan::MarkupScan(std::string_view t, const ScanOptions& options) {
  const std::size_t n = t.size();
  if (options.wholeCode) {
    if (n) raw_.push_back({0, n});
    return;
  }
  auto addRaw = [&](std::size_t b, std::size_t e) {
    if (e > b) raw_.push_back({b, e});
  };
  // At most one tag per "<": room for all of them at once.
  tags_.reserve(static_cast<std::size_t>(std::count(t.begin(), t.end(), '<')));
  std::size_t i = 0;
  while (i < n) {
    const std::size_t lt = t.find('<', i);
    if (lt == npos) break;
    i = lt;
    if (i + 1 >= n) break;
    const char c1 = t[i + 1];
    // Server code standing in the text of a page that was not separated.
    if (options.inlineCode && (c1 == '?' || c1 == '%')) {
      const std::string_view close = c1 == '?' ? "?>" : "%>";
      std::size_t e = t.find(close, i + 2);
      e = e == npos ? n : e + 2;
      addRaw(i, e);
      i = e;
      continue;
    }
    if (c1 == '!' && t.compare(i, 4, "<!--") == 0) {
      std::size_t e = t.find("-->", i + 2);
      e = e == npos ? n : e + 3;
      Tag tag;
      tag.begin = i;
      tag.end = e;
      tag.name = "!--";
      tags_.push_back(std::move(tag));
      if (options.rawComments) addRaw(i + 4, e >= i + 7 ? e - 3 : e);
      i = e;
      continue;
    }
    const bool isEnd = c1 == '/';
    const std::size_t nameAt = i + (isEnd ? 2 : 1);
    const bool marker = c1 == BlockMarker::prefix[1] &&
                        t.compare(i, BlockMarker::prefix.size(), BlockMarker::prefix) == 0;
    if (!marker && (nameAt >= n || !(isAsciiLetter(t[nameAt]) || (!isEnd && (t[nameAt] == '!' || t[nameAt] == '?'))))) {
      i = i + 1;  // a "<" of text
      continue;
    }
    Tag tag;
    tag.begin = i;
    tag.isEnd = isEnd;
    tag.isMarker = marker;
    std::size_t j = nameAt;
    if (!marker) {
      std::size_t k = j;
      if (k < n && (t[k] == '!' || t[k] == '?')) ++k;
      while (k < n && isNameByte(t[k])) ++k;
      tag.name.assign(t.data() + j, k - j);
      for (char& c : tag.name) c = text::lowerAscii(c);
      j = k;
    } else {
      j = i + BlockMarker::prefix.size();
      // A preformatted block is block-level; the other blocks (scripts,
      // styles, server code) show nothing of their own.
      tag.boundary = t.compare(i, 12, blockKind(BlockKind::Pre).pageCode) == 0;
    }
    // Attributes: quoted values are raw and may hold ">".
    bool afterEquals = false;
    std::size_t end = n;
    while (j < n) {
      const char c = t[j];
      if (c == '>') {
        end = j + 1;
        break;
      }
      if (options.inlineCode && c == '<' && j + 1 < n && (t[j + 1] == '?' || t[j + 1] == '%')) {
        const std::string_view close = t[j + 1] == '?' ? "?>" : "%>";
        std::size_t e = t.find(close, j + 2);
        e = e == npos ? n : e + 2;
        addRaw(j, e);
        j = e;
        continue;
      }
      if ((c == '"' || c == '\'') && afterEquals) {
        const std::size_t q = t.find(c, j + 1);
        if (q == npos) {
          addRaw(j + 1, n);
          j = n;
          break;
        }
        addRaw(j + 1, q);
        j = q + 1;
        afterEquals = false;
        continue;
      }
      if (c == '=') {
        afterEquals = true;
      } else if (!isSpaceByte(c)) {
        afterEquals = false;
      }
      ++j;
    }
    tag.end = end;
    if (!marker) tag.boundary = isBoundaryElement(tag.name);
    tags_.push_back(std::move(tag));
    i = end;
    if (!isEnd && !marker && isRawTextElement(tags_.back().name, options.inlineCode)) {
      // Content up to the matching end tag is not markup.
      const std::string close = "</" + tags_.back().name;
      std::size_t e = text::find(t, close, i);
      if (e == npos) e = n;
      addRaw(i, e);
      i = e;
    }
  }
  // The head: from its start tag (or the text's start when the page has a
  // head end tag) to the head end tag or the body start tag.
  std::size_t hb = npos, he = npos;
  for (const Tag& tag : tags_) {
    if (tag.name == "head" && !tag.isEnd && hb == npos) hb = tag.end;
    if ((tag.name == "head" && tag.isEnd) || (tag.name == "body" && !tag.isEnd)) {
      if (hb != npos) he = tag.begin;
      break;
    }
  }
  if (hb != npos && he != npos) {
    headBegin_ = hb;
    headEnd_ = he;
  }
  // Spans come in text order, except that one found inside a tag may start
  // before the tag's own raw content ends; keep them sorted.
  if (!std::is_sorted(raw_.begin(), raw_.end(),
                      [](const Span& a, const Span& b) { return a.begin < b.begin; }))
    std::sort(raw_.begin(), raw_.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
}

bool MarkupScan::editable(std::size_t begin, std::size_t end) const {
  if (raw_.empty()) return true;
  // Spans are sorted and disjoint; queries mostly ascend.
  if (cursor_ >= raw_.size() || raw_[cursor_].begin > begin) {
    const auto it = std::upper_bound(raw_.begin(), raw_.end(), begin,
                                     [](std::size_t v, const Span& s) { return v < s.begin; });
    cursor_ = it == raw_.begin() ? 0 : static_cast<std::size_t>(it - raw_.begin()) - 1;
  }
  while (cursor_ < raw_.size() && raw_[cursor_].end <= begin) ++cursor_;
  for (std::size_t k = cursor_; k < raw_.size() && raw_[k].begin < end; ++k) {
    if (raw_[k].end > begin) return false;
  }
  return true;
}

const Tag* MarkupScan::tagEndingAt(std::size_t end) const {
  const auto it = std::lower_bound(tags_.begin(), tags_.end(), end,
                                   [](const Tag& t, std::size_t v) { return t.end < v; });
  return (it != tags_.end() && it->end == end) ? &*it : nullptr;
}

const Tag* MarkupScan::tagStartingAt(std::size_t begin) const {
  const auto it = std::lower_bound(tags_.begin(), tags_.end(), begin,
                                   [](const Tag& t, std::size_t v) { return t.begin < v; });
  return (it != tags_.end() && it->begin == begin) ? &*it : nullptr;
}

const Tag* MarkupScan::tagContaining(std::size_t pos) const {
  auto it = std::upper_bound(tags_.begin(), tags_.end(), pos,
                             [](std::size_t v, const Tag& t) { return v < t.begin; });
  if (it == tags_.begin()) return nullptr;
  --it;
  return pos < it->end ? &*it : nullptr;
}

bool MarkupScan::whiteSpaceIsSilent(std::size_t begin, std::size_t end) const {
  if (inHead(begin)) return true;
  const Tag* before = tagEndingAt(begin);
  if (before && before->boundary) return true;
  const Tag* after = tagStartingAt(end);
  return after && after->boundary;
}

void MarkupScan::applyEdits(const std::vector<TextEdit>& edits) {
  if (edits.empty()) return;
  // Positions are asked for in ascending order within tags and within raw
  // spans, so one cursor through the edits serves each of them.
  struct Mover {
    const std::vector<TextEdit>& edits;
    std::size_t next = 0;
    std::ptrdiff_t shift = 0;
    // Where the byte at `pos` (one that stays) now stands.
    std::size_t byteAt(std::size_t pos) {
      while (next < edits.size() && edits[next].pos <= pos) shift += edits[next++].delta;
      return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos) + shift);
    }
    // An end is one past its last byte.
    std::size_t endAt(std::size_t end) { return end == 0 ? 0 : byteAt(end - 1) + 1; }
  };
  Mover tags{edits};
  for (Tag& tag : tags_) {
    tag.begin = tags.byteAt(tag.begin);
    tag.end = tags.endAt(tag.end);
  }
  Mover raw{edits};
  for (Span& span : raw_) {
    span.begin = raw.byteAt(span.begin);
    span.end = raw.endAt(span.end);
  }
  if (headBegin_ != npos) {
    Mover head{edits};
    headBegin_ = head.endAt(headBegin_);
    headEnd_ = head.byteAt(headEnd_);
  }
  cursor_ = 0;
}

std::string replaceOutsideRaw(std::string_view text, std::string_view find,
                              std::string_view repl, const ScanOptions& options,
                              bool ignoreCase) {
  const bool any = ignoreCase ? text::contains(text, find) : text::containsBytes(text, find);
  if (!any) return std::string(text);
  const MarkupScan scan(text, options);
  return replaceWhere(text, find, repl, scan, ignoreCase, [](std::size_t) { return true; });
}

}  // namespace trimora::markup
