// The markup scan as it was first written, for comparison tests: one
// std::string per tag name and a count of every "<" before the scan.
#include "rerozovar/steps/OldMarkupScan.h"

#include <algorithm>

#include "rerozovar/BlockProtection.h"
#include "rerozovar/minify/CodeLexer.h"
#include "text/Text.h"

namespace trimora::markup::old {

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

OldScan scan(std::string_view t, const ScanOptions& options) {
  OldScan s;
  std::vector<Span>& raw_ = s.raw;
  std::vector<Tag>& tags_ = s.tags;
  const std::size_t n = t.size();
  if (options.wholeCode) {
    if (n) raw_.push_back({0, n});
    return s;
  }
  auto addRaw = [&](std::size_t b, std::size_t e) {
    if (e > b) raw_.push_back({b, e});
  };
  minify::ServerCodeEnds serverEnds(t);  // where server code ends: the lexer's answer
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
      std::size_t e = serverEnds.after(i);
      if (c1 == '?') e += lineEndTakenByPhpAt(t, e);
      addRaw(i, e);
      i = e;
      continue;
    }
    // A template engine's "<% %>" on a page not cut as a server page.
    if (c1 == '%') {
      const std::size_t e = t.find("%>", i + 2);
      if (e != npos) {
        addRaw(i, e + 2);
        i = e + 2;
        continue;
      }
    }
    if (c1 == '!' && t.compare(i, 4, "<!--") == 0) {
      // Server code in a comment of such a page is raw too, and a "-->" in
      // it ends no comment.
      // It ends at the first "-->" or, after its opener, "--!>": e is where
      // that begins, close its length.
      std::size_t close = 3;
      auto closer = [&](std::size_t from) {
        for (std::size_t d = std::max(from, i + 2); d + 3 <= n; ++d) {
          if (t.compare(d, 3, "-->") == 0) return close = 3, d;
          if (d >= i + 4 && t.compare(d, 4, "--!>") == 0) return close = 4, d;
        }
        return npos;
      };
      std::size_t e = closer(i + 2);
      for (std::size_t p = i + 4; options.inlineCode && p + 1 < n && (e == npos || p < e); ++p) {
        if (t[p] != '<' || (t[p + 1] != '?' && t[p + 1] != '%')) continue;
        const std::size_t after = serverEnds.after(p);
        if (!options.rawComments) addRaw(p, after);
        if (e != npos && e < after) e = closer(after);
        p = after - 1;
      }
      const std::size_t bodyEnd = e == npos ? n : std::max(e, i + 4);
      e = e == npos ? n : e + close;
      Tag tag;
      tag.begin = i;
      tag.end = e;
      tag.name = "!--";
      tags_.push_back(std::move(tag));
      if (options.rawComments) addRaw(i + 4, bodyEnd);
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
        std::size_t e = serverEnds.after(j);
        if (t[j + 1] == '?') e += lineEndTakenByPhpAt(t, e);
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
    if (marker) {
      const std::size_t taken = lineEndTakenByPhpAt(t, end);
      addRaw(end, end + taken);
      i = end + taken;
    }
    if (!isEnd && !marker && isRawTextElement(tags_.back().name, options.inlineCode)) {
      // Content up to the matching end tag is not markup.
      const std::string close = "</" + tags_.back().name;
      std::size_t e = tags_.back().name == "plaintext" ? npos : text::find(t, close, i);
      if (e == npos) e = n;
      addRaw(i, e);
      i = e;
    } else if (!isEnd && !marker && t[end - 1] == '>' && t[end - 2] != '/' &&
               preservesSpace(t, tags_.back().begin, end)) {
      const std::size_t e = elementEnd(t, tags_.back().name, i);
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
    s.headBegin = hb;
    s.headEnd = he;
  }
  // Template statements "{% ... %}" that stand between tags, each up to
  // the first "%}" that no other "{%" comes before.
  std::vector<Span> statements;
  for (std::size_t p = t.find("{%"); p != npos;) {
    const std::size_t close = t.find("%}", p + 2);
    if (close == npos) break;
    const std::size_t next = t.find("{%", p + 2);
    if (next == npos || next > close) {
      bool free = true;
      for (const Tag& g : tags_) free = free && (g.end <= p || g.begin >= close + 2);
      for (const Span& r : raw_) free = free && (r.end <= p || r.begin >= close + 2);
      if (free) statements.push_back({p, close + 2});
    }
    p = next;
  }
  raw_.insert(raw_.end(), statements.begin(), statements.end());
  // Spans come in text order, except that one found inside a tag may start
  // before the tag's own raw content ends; keep them sorted.
  if (!std::is_sorted(raw_.begin(), raw_.end(),
                      [](const Span& a, const Span& b) { return a.begin < b.begin; }))
    std::sort(raw_.begin(), raw_.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
  return s;
}

}  // namespace trimora::markup::old
