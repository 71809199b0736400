#include "rerozovar/steps/MarkupScan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/FileKinds.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/steps/PageStyles.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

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

bool keepsWhiteSpaceByName(std::string_view n) {
  return n == "pre" || n == "textarea" || n == "listing" || n == "xmp" || n == "plaintext";
}

bool mayPreserveSpace(std::string_view t) {
  return text::find(t, "xml:space") != npos || text::find(t, "white-space") != npos;
}

std::string_view tagAttributeValue(std::string_view tag, std::string_view name) {
  std::size_t nameLength = 0;
  while (1 + nameLength < tag.size() && !isSpaceByte(tag[1 + nameLength]) &&
         tag[1 + nameLength] != '/' && tag[1 + nameLength] != '>')
    ++nameLength;
  const auto read = attributes::parseStartTag(tag, 0, nameLength);
  const attributes::TagAttribute* a = read ? read->find(name) : nullptr;
  return a ? a->value : std::string_view{};
}

bool preservesSpace(std::string_view t, std::size_t begin, std::size_t end) {
  const std::string_view tag = t.substr(begin, end - begin);
  constexpr std::string_view kPreserve = "preserve";
  const std::string_view space = tagAttributeValue(tag, "xml:space");
  if (text::equalsCI(space.substr(0, kPreserve.size()), kPreserve) &&
      (space.size() == kPreserve.size() || !isAsciiLetter(space[kPreserve.size()])))
    return true;
  // A style of the tag that keeps white space.
  return declaresKeptWhiteSpace(tag);
}

std::size_t elementEnd(std::string_view t, std::string_view name, std::size_t from) {
  const std::size_t n = t.size();
  auto nameEndsAt = [&](std::size_t k) {
    return k >= n || !(isAsciiLetter(t[k]) || (t[k] >= '0' && t[k] <= '9') || t[k] == '-' ||
                       t[k] == '_' || t[k] == ':' || t[k] == '.');
  };
  std::size_t depth = 0;
  for (std::size_t k = t.find('<', from); k != npos; k = t.find('<', k + 1)) {
    const bool close = k + 1 < n && t[k + 1] == '/';
    const std::size_t at = k + (close ? 2 : 1);
    if (!text::equalsCI(t.substr(at, name.size()), name) || !nameEndsAt(at + name.size())) continue;
    if (close) {
      if (depth == 0) {
        const std::size_t gt = t.find('>', at);
        return gt == npos ? n : gt + 1;
      }
      --depth;
      continue;
    }
    // One of the same name inside it, unless it closes itself.
    const std::size_t gt = t.find('>', at);
    if (gt == npos) return n;
    if (t[gt - 1] != '/') ++depth;
    k = gt;
  }
  return n;
}

ScanOptions scanOptionsFor(bool isSeparated, std::string_view pageName) {
  ScanOptions o;
  if (isSeparated) return o;
  o.inlineCode = true;
  // Script, style-sheet and Lasso pages are code through and through.
  if (FileKinds::nameHas(pageName, ".js") || FileKinds::nameHas(pageName, ".vbs") ||
      FileKinds::nameHas(pageName, ".css") || FileKinds::nameHas(pageName, ".las"))
    o.wholeCode = true;
  return o;
}

MarkupScan::MarkupScan(std::string_view text, const ScanOptions& options) {
  rebuild(text, options);
}

namespace {

// Byte classes of the scan, one table lookup per byte.
enum : unsigned char {
  kLetter = 1,
  kNameByte = 2,  // letters, digits, "-", "_", ":", "."
  kSpace = 4,
  kTagByte = 8,  // a byte the attribute loop stops at: > = " ' < and blanks
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
  std::array<unsigned char, 256> c{};
  for (int b = 0; b < 256; ++b) {
    const char ch = static_cast<char>(b);
    if (isAsciiLetter(ch)) c[b] |= kLetter | kNameByte;
    if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == ':' || ch == '.')
      c[b] |= kNameByte;
    if (isSpaceByte(ch)) c[b] |= kSpace | kTagByte;
    if (ch == '>' || ch == '=' || ch == '"' || ch == '\'' || ch == '<') c[b] |= kTagByte;
  }
  return c;
}
constexpr std::array<unsigned char, 256> kByteClass = makeByteClasses();

inline unsigned char classOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// Elements whose content no step may change while they stand in the text:
// those that keep their white space by name, a title (its "<!--" is text),
// and the blocks a separated page has cut out (scripts, styles,
// preformatted text, server code). Looked up for every tag: by length
// first.
bool isRawTextName(std::string_view n, bool inlineCode) {
  switch (n.size()) {
    case 3: return n == "pre" ? inlineCode : keepsWhiteSpaceByName(n);
    case 5: return n == "title" || (inlineCode && n == "style");
    case 6: return inlineCode && (n == "script" || n == "server");
    case 7:
    case 9: return keepsWhiteSpaceByName(n);
    case 8: return keepsWhiteSpaceByName(n) || (inlineCode && n == "cfscript");
    default: return false;
  }
}

// The first "</name" (letters in any case; `name` is lower case) at or
// after `from`, or npos.
std::size_t findEndTag(std::string_view t, std::string_view name, std::size_t from) {
  const std::size_t n = t.size();
  const std::size_t need = name.size() + 2;
  const char* d = t.data();
  while (from + need <= n) {
    const void* q = std::memchr(d + from, '<', n - need + 1 - from);
    if (!q) return npos;
    const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(q) - d);
    if (d[k + 1] == '/') {
      std::size_t m = 0;
      while (m < name.size() && text::lowerAscii(d[k + 2 + m]) == name[m]) ++m;
      if (m == name.size()) return k;
    }
    from = k + 1;
  }
  return npos;
}

// The template statements "{% ... %}" of a server-side template engine
// that stand in the text between tags, in text order, each from its "{%"
// to one past its "%}". A statement's bytes are the engine's, not text:
// the string it looks a translation up by, operators it reads only when
// blanks set them apart. A "{%" whose "%}" comes after another "{%" opens
// none. Linear: each search starts where the last one left off.
void templateStatements(std::string_view t, const std::vector<Tag>& tags,
                        const std::vector<Span>& raw, std::vector<Span>& out) {
  text::NextFind opens("{%"), closes("%}");
  std::size_t open = opens.in(t, 0);
  std::size_t tg = 0, rw = 0;  // the first tag and raw span not wholly before
  while (open != npos) {
    const std::size_t close = closes.in(t, open + 2);
    if (close == npos) return;
    const std::size_t nextOpen = opens.in(t, open + 2);
    if (nextOpen != npos && nextOpen < close) {
      open = nextOpen;
      continue;
    }
    const Span s{open, close + 2};
    while (tg < tags.size() && tags[tg].end <= s.begin) ++tg;
    while (rw < raw.size() && raw[rw].end <= s.begin) ++rw;
    const bool inText = (tg == tags.size() || tags[tg].begin >= s.end) &&
                        (rw == raw.size() || raw[rw].begin >= s.end);
    if (inText) out.push_back(s);
    open = nextOpen;
  }
}

}  // namespace

void MarkupScan::rebuild(std::string_view t, const ScanOptions& options) {
  raw_.clear();
  tags_.clear();
  headBegin_ = headEnd_ = npos;
  cursor_ = 0;
  const std::size_t n = t.size();
  if (options.wholeCode || options.hydrated) {
    if (n) raw_.push_back({0, n});
    return;
  }
  // Pages hold about one tag per 20 to 30 bytes: room for that at once
  // (a rebuilt scan keeps what it had), so the tags are seldom moved.
  tags_.reserve(n / 20 + 8);
  const char* d = t.data();
  bool sorted = true;
  auto addRaw = [&](std::size_t b, std::size_t e) {
    if (e <= b) return;
    if (!raw_.empty() && b < raw_.back().begin) sorted = false;
    raw_.push_back({b, e});
  };
  // Server code "<?" or "<%" at `at` of a page that was not separated: its
  // raw span, with the line end PHP takes after it; returns where it ends.
  minify::ServerCodeEnds serverEnds(t);
  auto serverCode = [&](std::size_t at) {
    std::size_t e = serverEnds.after(at);
    if (d[at + 1] == '?') e += lineEndTakenByPhpAt(t, e);
    addRaw(at, e);
    return e;
  };
  text::NextFind percentClose("%>");
  // The head: from the end of its start tag to the head end tag or the
  // body start tag, whichever comes first.
  std::size_t hb = npos, he = npos;
  bool headDone = false;
  const std::string_view preMarker = blockKind(BlockKind::Pre).pageCode;
  // Elements that keep their white space by attribute are looked for only
  // in a text that names the attribute.
  const PageStyles* styles = options.styles;
  const bool keepByStyle = styles && !styles->keepSpace.empty();
  const bool mayPreserve = mayPreserveSpace(t) || keepByStyle;
  // Block-level elements that the styles may make inline boxes.
  const bool inlineByStyle = styles && (!styles->inlineBoxes.empty() ||
                                        !styles->inlineEnds.empty() || styles->inlineByAttribute);
  std::size_t i = 0;
  while (i + 1 < n) {
    const void* q = std::memchr(d + i, '<', n - i - 1);
    if (!q) break;
    i = static_cast<std::size_t>(static_cast<const char*>(q) - d);
    const char c1 = d[i + 1];
    const unsigned char k1 = classOf(c1);
    std::size_t j;  // where the attributes begin
    bool isEnd = false;
    bool marker = false;
    if (k1 & kLetter) {
      j = i + 1;
    } else if (c1 == '/') {
      if (i + 2 >= n || !(classOf(d[i + 2]) & kLetter)) {
        ++i;  // a "<" of text
        continue;
      }
      isEnd = true;
      j = i + 2;
    } else if (c1 == '!') {
      if (i + 3 < n && d[i + 2] == '-' && d[i + 3] == '-') {
        std::size_t e = attributes::commentEnd(t, i);
        if (options.inlineCode) {
          // Server code in a comment still runs: its bytes are raw, and a
          // "-->" in it ends no comment.
          std::size_t from = i + 4;
          for (;;) {
            const std::size_t limit = e == npos ? n : e;
            if (from >= limit) break;
            const void* lt = std::memchr(d + from, '<', limit - from);
            if (!lt) break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lt) - d);
            from = at + 1;
            if (from >= n || (d[from] != '?' && d[from] != '%')) continue;
            from = serverEnds.after(at);
            if (!options.rawComments) addRaw(at, from);
            // Its "-->" or "--!>" began inside the code.
            if (e != npos && e - (d[e - 2] == '!' ? 4 : 3) < from)
              e = attributes::commentEnd(t, i, from);
          }
        }
        const bool closed = e != npos;
        e = closed ? e : n;
        Tag& tag = tags_.emplace_back();
        tag.begin = i;
        tag.end = e;
        tag.name = "!--";
        if (options.rawComments)
          addRaw(i + 4, closed ? i + 4 + attributes::commentBody(t.substr(i, e - i)).size() : e);
        i = e;
        continue;
      }
      j = i + 1;
    } else if (c1 == '?' || c1 == '%') {
      if (options.inlineCode) {
        i = serverCode(i);
        continue;
      }
      if (c1 == '%') {
        // The code of a template engine that writes "<% %>" on a page not
        // cut as a server page (embedded Ruby, say): raw up to its "%>".
        const std::size_t e = percentClose.in(t, i + 2);
        if (e == npos) {
          ++i;
          continue;
        }
        addRaw(i, e + 2);
        i = e + 2;
        continue;
      }
      j = i + 1;
    } else if (c1 == BlockMarker::prefix[1] && t.compare(i, BlockMarker::prefix.size(), BlockMarker::prefix) == 0) {
      marker = true;
      j = i + BlockMarker::prefix.size();
    } else {
      ++i;  // a "<" of text
      continue;
    }
    Tag& tag = tags_.emplace_back();
    tag.begin = i;
    tag.isEnd = isEnd;
    tag.isMarker = marker;
    if (!marker) {
      const std::size_t nameAt = j;
      if (d[j] == '!' || d[j] == '?') ++j;
      while (j < n && (classOf(d[j]) & kNameByte)) ++j;
      tag.name.assign(d + nameAt, j - nameAt);
      for (char& c : tag.name) c = text::lowerAscii(c);
    } else {
      // A preformatted block is block-level; the other blocks (scripts,
      // styles, server code) show nothing of their own.
      tag.boundary = t.compare(i, preMarker.size(), preMarker) == 0;
    }
    // Attributes: quoted values are raw and may hold ">".
    bool afterEquals = false;
    std::size_t end = n;
    while (j < n) {
      // Bytes that are none of > = " ' < or a blank.
      if (!(classOf(d[j]) & kTagByte)) {
        afterEquals = false;
        do ++j;
        while (j < n && !(classOf(d[j]) & kTagByte));
        continue;
      }
      const char c = d[j];
      if (c == '>') {
        end = j + 1;
        break;
      }
      if (c == '<') {
        if (options.inlineCode && j + 1 < n && (d[j + 1] == '?' || d[j + 1] == '%')) {
          j = serverCode(j);
          continue;
        }
        afterEquals = false;
      } else if (c == '"' || c == '\'') {
        if (afterEquals) {
          const void* qe = std::memchr(d + j + 1, c, n - j - 1);
          if (!qe) {
            addRaw(j + 1, n);
            j = n;
            break;
          }
          const std::size_t qp = static_cast<std::size_t>(static_cast<const char*>(qe) - d);
          addRaw(j + 1, qp);
          j = qp + 1;
          afterEquals = false;
          continue;
        }
      } else if (c == '=') {
        afterEquals = true;
      }
      ++j;
    }
    tag.end = end;
    i = end;
    if (marker) {
      // The line end PHP takes after its code is the code's, not text.
      if (const std::size_t taken = lineEndTakenByPhpAt(t, end)) {
        addRaw(end, end + taken);
        i = end + taken;
      }
      continue;
    }
    const std::string_view name = tag.name;
    tag.boundary = isBoundaryElement(name);
    if (tag.boundary && inlineByStyle)
      tag.boundary = isEnd ? !styles->inlineEnd(name)
                           : !styles->inlineBox(name, t.substr(tag.begin, end - tag.begin));
    if (!headDone && name.size() == 4) {
      if (name == "head") {
        if (!isEnd) {
          if (hb == npos) hb = end;
        } else {
          if (hb != npos) he = tag.begin;
          headDone = true;
        }
      } else if (name == "body" && !isEnd) {
        if (hb != npos) he = tag.begin;
        headDone = true;
      }
    }
    if (!isEnd && isRawTextName(name, options.inlineCode)) {
      // Content up to the matching end tag is not markup; nothing ends a
      // plaintext element.
      std::size_t e = name == "plaintext" ? npos : findEndTag(t, name, i);
      if (e == npos) e = n;
      addRaw(i, e);
      i = e;
    } else if (!isEnd && mayPreserve && d[end - 1] == '>' && d[end - 2] != '/' &&
               (preservesSpace(t, tag.begin, end) ||
                (keepByStyle && styles->keepSpace.names(name, t.substr(tag.begin, end - tag.begin))))) {
      // Its content, tags and all, keeps every byte, its end tag too.
      const std::size_t e = elementEnd(t, name, i);
      addRaw(i, e);
      i = e;
    }
  }
  if (hb != npos && he != npos) {
    headBegin_ = hb;
    headEnd_ = he;
  }
  // Spans come in text order, except that one found inside a tag may start
  // before the tag's own raw content ends; keep them sorted.
  auto byBegin = [](const Span& a, const Span& b) { return a.begin < b.begin; };
  if (!sorted) std::sort(raw_.begin(), raw_.end(), byBegin);
  std::vector<Span> statements;
  templateStatements(t, tags_, raw_, statements);
  if (!statements.empty()) {
    const auto lexed = static_cast<std::ptrdiff_t>(raw_.size());
    raw_.insert(raw_.end(), statements.begin(), statements.end());
    std::inplace_merge(raw_.begin(), raw_.begin() + lexed, raw_.end(), byBegin);
  }
  markReopeningTags(t, tags_);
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
  if (before && before->reopens) return false;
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
