#include "checkers/tags/TagCount.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/FileKinds.h"
#include "checkers/tags/CheckTagsModule.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora::tags {

namespace {

constexpr std::string_view kAllTags =
    "NOOP,TITLE,OPTGROUP,SPAN,OBJECT,STYLE,COMMENT,PLAINTEXT,SELECT,MARQUEE,STRIKE,TT,BLINK,FONT,"
    "H1,H2,H3,H4,H5,H6,APPLET,CITE,CODE,DFN,KBD,XMP,PRE,STRONG,SAMP,VAR,SERVER,SCRIPT,CFSCRIPT,"
    "ABBR,ACRONYM,BDO,DEL,DIV,FIELDSET,LEGEND,INS,IFRAME,ADDRESS,BIG,SUB,SMALL,SUP,CENTER,"
    "BLOCKQUOTE,MAP,NOBR,OL,UL,DL,DIR,MENU,TABLE,CAPTION,FORM,TEXTAREA,FRAMESET,NOFRAMES,NOSCRIPT,"
    "B,I,U,S,A,Q,P";
constexpr std::string_view kAllTagsX =
    "NOOP,HTML,HEAD,ABBR,ACRONYM,THEAD,TFOOT,TITLE,BODY,TBODY,OPTGROUP,SPAN,OBJECT,STYLE,COMMENT,"
    "PLAINTEXT,OPTION,SELECT,CAPTION,MARQUEE,STRIKE,TT,BLINK,FONT,H1,H2,H3,H4,H5,H6,APPLET,CITE,"
    "CODE,DFN,KBD,XMP,PRE,STRONG,SAMP,VAR,SERVER,SCRIPT,CFSCRIPT,BDO,COLGROUP,DEL,DIV,FIELDSET,"
    "LEGEND,INS,IFRAME,ADDRESS,BIG,SUB,SMALL,SUP,CENTER,BLOCKQUOTE,MAP,NOBR,OL,UL,DL,DT,DD,LI,DIR,"
    "MENU,TABLE,TR,TH,TD,FORM,TEXTAREA,FRAMESET,NOFRAMES,NOSCRIPT,B,I,U,S,A,Q,P";
constexpr std::string_view kSepTags = "NOOP,STYLE,PRE,SERVER,SCRIPT,CFSCRIPT,APPLET";

std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

struct PairCount {
  long open = 0;
  long close = 0;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Whether a start tag ends with "/>", read as a browser reads its
// attributes: a quoted value runs to its closing quote, so a ">" or "/>"
// inside one (title="<x />") ends nothing, and a "/" at the end of an
// unquoted value (href=http://example.com/>) belongs to the value. Each
// tag is read once from the end of the one read before, and a "<" inside
// it (in an attribute value) is no tag of its own. Linear over the whole
// text.
class SelfClosing {
 public:
  explicit SelfClosing(std::string_view text) : s_(text) {}

  // Whether p lies inside the start tag read last, among its attributes
  // (href="#<satisfyall>"): a browser reads no tag there. Of a tag read
  // only for its extent, only its values count: code that is no markup
  // ("<<<HTML" before a tag in server code) hides no tag behind a name.
  bool within(std::size_t p) {
    if (p <= readFrom_ || p >= readTo_) return false;
    if (!valuesOnly_) return true;
    while (nextValue_ < values_.size() && values_[nextValue_].second <= p) ++nextValue_;
    return nextValue_ < values_.size() && values_[nextValue_].first <= p;
  }

  // Reads the start tag at lt for its extent and the extent of its values.
  void read(std::size_t lt) {
    at(lt);
    valuesOnly_ = true;
  }

  bool at(std::size_t lt) {
    if (lt < readTo_) return slashBeforeFirstGt(lt);
    readFrom_ = lt;
    valuesOnly_ = false;
    values_.clear();
    nextValue_ = 0;
    std::size_t i = lt + 1;
    while (i < s_.size() && !blank(s_[i]) && s_[i] != '/' && s_[i] != '>') ++i;  // the name
    steps_.clear();
    for (;;) {
      while (i < s_.size() && blank(s_[i])) ++i;
      if (i >= s_.size()) return end(s_.size(), false);
      // From here on this tag is read as one read before that ran into a
      // quote that never closes: it ends the same way. Only past this
      // tag's first ">" are the values it would still read of no account.
      if (const auto known = unclosedFrom_.find(i); known != unclosedFrom_.end()) {
        slashBeforeFirstGt(lt);
        if (nextGt_ != std::string_view::npos && i > nextGt_) {
          const std::size_t quote = known->second;
          for (std::size_t step : steps_) unclosedFrom_.emplace(step, quote);
          return unclosed(lt, quote);
        }
      }
      steps_.push_back(i);
      if (s_[i] == '>') return end(i + 1, false);
      if (s_[i] == '/') {
        if (i + 1 < s_.size() && s_[i + 1] == '>') return end(i + 2, true);
        ++i;
        continue;
      }
      while (i < s_.size() && !blank(s_[i]) && s_[i] != '/' && s_[i] != '>' && s_[i] != '=') ++i;
      while (i < s_.size() && blank(s_[i])) ++i;
      if (i >= s_.size() || s_[i] != '=') continue;
      ++i;
      while (i < s_.size() && blank(s_[i])) ++i;
      if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
        const std::size_t q = valueEnd(s_[i], i + 1);
        if (q == std::string_view::npos) {
          for (std::size_t step : steps_) unclosedFrom_.emplace(step, i);
          return unclosed(lt, i);
        }
        values_.emplace_back(i + 1, q);
        i = q + 1;
      } else {
        const std::size_t from = i;
        while (i < s_.size() && !blank(s_[i]) && s_[i] != '>') ++i;
        values_.emplace_back(from, i);
      }
    }
  }

 private:
  // The closing quote of a quoted value that begins at `from`. A tag
  // written into the value (a template's tag that a server replaces: the
  // value begins with it, or it has a prefixed name as in
  // class="x <rc:var name="y" />") is read whole, so its own quotes do not
  // end the value.
  std::size_t valueEnd(char quote, std::size_t from) {
    std::size_t q = closingQuote(quote, from);
    std::size_t k = from;
    while (q != std::string_view::npos) {
      const std::size_t lt = s_.substr(0, q).find('<', k);
      if (lt == std::string_view::npos) return q;
      const std::size_t inner =
          lt == from || prefixedName(lt + 1) ? nestedTagEnd(lt) : std::string_view::npos;
      if (inner == std::string_view::npos) {
        k = lt + 1;
        continue;
      }
      if (inner > q) q = closingQuote(quote, inner);
      k = inner;
    }
    return q;
  }
  // A name such as "rc:var" begins at `at`.
  bool prefixedName(std::size_t at) const {
    std::size_t i = at;
    while (i < s_.size() && i - at < 32 &&
           (std::isalnum(static_cast<unsigned char>(s_[i])) || s_[i] == '_' || s_[i] == '-'))
      ++i;
    return i > at && std::isalpha(static_cast<unsigned char>(s_[at])) && i + 1 < s_.size() &&
           s_[i] == ':' && std::isalpha(static_cast<unsigned char>(s_[i + 1]));
  }
  // Just after the ">" of the tag that begins at lt inside a quoted value,
  // read with its own quoted values; npos when no tag begins there or it
  // does not end within kNestedMax bytes (then the value is read plainly).
  std::size_t nestedTagEnd(std::size_t lt) {
    constexpr std::size_t kNestedMax = 1024;
    if (lt + 1 >= s_.size() || s_[lt] != '<' ||
        !std::isalpha(static_cast<unsigned char>(s_[lt + 1])))
      return std::string_view::npos;
    const std::size_t limit = std::min(s_.size(), lt + kNestedMax);
    for (std::size_t i = lt + 1; i < limit; ++i) {
      if (s_[i] == '>') return i + 1;
      if (s_[i] == '"' || s_[i] == '\'') {
        const std::size_t q = s_.substr(0, limit).find(s_[i], i + 1);
        if (q == std::string_view::npos) return std::string_view::npos;
        i = q;
      }
    }
    return std::string_view::npos;
  }
  // The tag at lt holds a quote at `quote` that never closes: it ends at
  // its first ">".
  bool unclosed(std::size_t lt, std::size_t quote) {
    const bool slash = slashBeforeFirstGt(lt);
    const std::size_t after = nextGt_ == std::string_view::npos ? s_.size() : nextGt_ + 1;
    values_.emplace_back(quote + 1, after);
    return end(after, slash);
  }
  bool end(std::size_t after, bool selfClosing) {
    readTo_ = after;
    return selfClosing;
  }
  bool slashBeforeFirstGt(std::size_t lt) {
    if (!gtKnown_ || (nextGt_ != std::string_view::npos && nextGt_ < lt)) {
      nextGt_ = s_.find('>', lt);
      gtKnown_ = true;
    }
    return nextGt_ != std::string_view::npos && s_[nextGt_ - 1] == '/';
  }
  std::size_t closingQuote(char quote, std::size_t from) {
    std::size_t& none = quote == '"' ? noDoubleFrom_ : noSingleFrom_;
    if (from >= none) return std::string_view::npos;
    const std::size_t q = s_.find(quote, from);
    if (q == std::string_view::npos) none = from;
    return q;
  }

  std::string_view s_;
  std::size_t readFrom_ = 0, readTo_ = 0;  // the "<" of the last tag read whole, and just after it
  bool valuesOnly_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> values_;  // its values, in order
  std::size_t nextValue_ = 0;  // the first of them that may hold a later position
  std::size_t nextGt_ = 0;
  bool gtKnown_ = false;
  // Where the reading of the tag read last stood between its attributes,
  // and of each such place on the way of a tag that ran into a quote that
  // never closes, where that quote stands: the tag ends at its own first
  // ">", and the next tag read from just after it would read on over the
  // same attributes to the same quote, again and again.
  std::vector<std::size_t> steps_;
  std::unordered_map<std::size_t, std::size_t> unclosedFrom_;
  // No such quote stands at or after these.
  std::size_t noDoubleFrom_ = std::string_view::npos, noSingleFrom_ = std::string_view::npos;
};

// Whether the end tag whose name begins at `at` names a void element. A
// browser reads none of them as the end of another element ("</br>" is a
// line break, the others are dropped), so an XHTML page's "<br></br>" or
// "<param ...></param>" closes no B or P.
bool voidEndTag(std::string_view store, std::size_t at) {
  static constexpr std::string_view kVoid[] = {
      "area", "base", "basefont", "bgsound", "br",    "col",    "embed", "frame",  "hr",  "img",
      "input", "isindex", "keygen", "link", "meta", "param", "source", "spacer", "track", "wbr"};
  // Asked of every end tag: the name is lowered once, and one longer than
  // the longest void name is none.
  char name[8];
  std::size_t length = 0;
  for (std::size_t i = at; i < store.size() && std::isalnum(static_cast<unsigned char>(store[i])); ++i) {
    if (length == sizeof name) return false;
    name[length++] = text::lowerAscii(store[i]);
  }
  const std::string_view lower(name, length);
  for (std::string_view v : kVoid)
    if (lower == v) return true;
  return false;
}

// Counts "<name" and "</name" for names[0..n) in one pass: each "<" belongs
// to the first listed name that it begins, as it would when every name in
// turn overwrote the tags it counted. A start tag that ends with "/>" is
// complete and not counted.
//
// "<\/name", an end tag escaped in script text, closes a "<name" written in
// the same script text: one written before it inside the element of that
// name that holds it (document.write('<script src=a.js><\/script>')), or,
// when no end tag of that element follows (a file that is script text
// itself), the opening it follows. Otherwise it is the text of a script
// ("<\/script>" in a string) whose own end tag closes the element.
//
// With markupOnly (the page without its scripts and styles) a comment that
// ends holds no tags ("<!-- a <section> is a subsection of <body> -->"),
// and where no code stands in the text (a script file, or a block that
// separation could not tell from the markup) every start tag is read whole.
std::vector<PairCount> countPairs(std::string_view store, const std::vector<std::string>& names,
                                  std::size_t n, bool ignoreCase, bool markupOnly,
                                  bool codeInText) {
  std::vector<PairCount> counts(n);
  // Per name: inside an element of it (up to its next end tag), the
  // openings written inside it that no escaped end tag has closed yet, and
  // the escaped end tags inside it that found no such opening.
  struct Element {
    bool inside = false;
    long openings = 0;
    long escaped = 0;
  };
  std::vector<Element> element(n);
  // Names by their first byte, in list order.
  std::array<std::vector<std::size_t>, 256> byFirst;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(names[i][0]);
    byFirst[c].push_back(i);
    if (ignoreCase) {
      const unsigned char u = static_cast<unsigned char>(text::upperAscii(static_cast<char>(c)));
      if (u != c) byFirst[u].push_back(i);
    }
  }
  auto matches = [&](std::size_t at, const std::string& name) {
    if (at + name.size() > store.size()) return false;
    const std::string_view part = store.substr(at, name.size());
    return ignoreCase ? text::equalsCI(part, name) : part == name;
  };
  auto match = [&](std::size_t at) -> long {
    if (at >= store.size()) return -1;
    for (std::size_t i : byFirst[static_cast<unsigned char>(store[at])])
      if (matches(at, names[i])) return static_cast<long>(i);
    return -1;
  };
  SelfClosing selfClosing(store);
  // In markup every start tag is read whole, also one of a name that is not
  // counted and one the check store marked: a "<" in its values (a script
  // binding's v-if="n<b", alt="a<b") is no tag. Script text is not markup.
  const bool markup = markupOnly && !codeInText;
  // The next "<", or in markup the next marked start tag ("\f"), at or
  // after a position.
  text::NextFind lt("<"), mark("\f");
  auto nextStart = [&](std::size_t from) {
    return markup ? std::min(lt.in(store, from), mark.in(store, from)) : lt.in(store, from);
  };
  auto readStartTag = [&](std::size_t at) {
    if (markup && std::isalpha(static_cast<unsigned char>(store[at + 1]))) selfClosing.read(at);
  };
  // The text of a textarea, title, xmp, iframe or noframes element is no
  // markup: a browser reads no tag in it up to the element's end tag
  // ("<textarea><b></textarea>" holds the letters of a tag; a frame's
  // fallback text is shown by no browser that shows frames). Returns the
  // position just before that end tag, or `at` itself when the element
  // never ends. Each name is searched for no further once it was not found.
  static constexpr std::string_view kRawText[] = {"textarea", "title", "xmp", "iframe", "noframes"};
  std::size_t noEndFrom[std::size(kRawText)];
  std::fill(std::begin(noEndFrom), std::end(noEndFrom), std::string_view::npos);
  // Whether the tag at `at` names more than `name`.
  auto longerName = [&](std::size_t at, std::string_view name) {
    const std::size_t after = at + 1 + name.size();
    return after < store.size() && (std::isalnum(static_cast<unsigned char>(store[after])) ||
                                    store[after] == '-' || store[after] == ':');
  };
  auto rawTextEnd = [&](std::size_t at, std::string_view name) {
    const std::size_t after = at + 1 + name.size();
    if (longerName(at, name)) return at;
    for (std::size_t k = 0; k < std::size(kRawText); ++k) {
      if (kRawText[k] != name) continue;
      if (at >= noEndFrom[k]) return at;
      const std::size_t end = text::find(store, "</" + std::string(name), after);
      if (end == std::string_view::npos) {
        noEndFrom[k] = at;
        return at;
      }
      return end - 1;
    }
    return at;
  };
  // No "-->" stands at or after this: a page of openings that never end
  // looks for the end of each only once.
  std::size_t noCommentEndFrom = std::string_view::npos;
  for (std::size_t p = nextStart(0); p != std::string_view::npos; p = nextStart(p + 1)) {
    if (p + 1 >= store.size()) break;
    if (selfClosing.within(p)) continue;
    if (store[p] == '\f') {
      readStartTag(p);
      continue;
    }
    if (markupOnly && store.substr(p, 4) == "<!--") {
      const std::size_t end =
          p >= noCommentEndFrom ? std::string_view::npos : attributes::commentEnd(store, p);
      if (end != std::string_view::npos)
        p = end - 1;
      else
        noCommentEndFrom = p;
      continue;
    }
    if (store[p + 1] == '/') {
      if (voidEndTag(store, p + 2)) continue;
      if (long i = match(p + 2); i >= 0) {
        ++counts[i].close;
        element[i] = {};
      }
      continue;
    }
    if (store[p + 1] == '\\' && p + 2 < store.size() && store[p + 2] == '/') {
      const long i = match(p + 3);
      if (i < 0) continue;
      Element& e = element[i];
      if (e.openings > 0) {
        --e.openings;
        ++counts[i].close;
      } else if (e.inside) {
        ++e.escaped;
      }
      continue;
    }
    const long i = match(p + 1);
    if (i < 0) {
      readStartTag(p);
      continue;
    }
    if (selfClosing.at(p)) continue;
    ++counts[i].open;
    // A plaintext element takes the rest of the page as its text: nothing
    // ends it, not even "</plaintext>", and no tag stands after it.
    if (markup && text::equalsCI(names[i], "plaintext") && !longerName(p, names[i])) {
      ++counts[i].close;
      break;
    }
    if (element[i].inside) ++element[i].openings;
    element[i].inside = true;
    if (markup) p = rawTextEnd(p, names[i]);
  }
  // An element that no end tag closed: script text that opened it in a
  // string closed it there too.
  for (std::size_t i = 0; i < n; ++i)
    if (element[i].inside && element[i].escaped > 0) ++counts[i].close;
  return counts;
}

std::string pairWord(long d) { return d == 1 ? "pair" : "pairs"; }

// The openers "<" + c and the closers c + ">" of server code in one pass: a
// closer counts only while an opener is still open, so that each closer
// has an opener of its own.
PairCount serverDelimiters(std::string_view page, char c) {
  PairCount count;
  long pending = 0;
  for (std::size_t p = 0; p + 1 < page.size();) {
    if (page[p] == '<' && page[p + 1] == c) {
      ++count.open;
      ++pending;
      p += 2;
    } else if (page[p] == c && page[p + 1] == '>') {
      if (pending > 0) {
        ++count.close;
        --pending;
      }
      p += 2;
    } else {
      ++p;
    }
  }
  return count;
}

}  // namespace

std::string allTags() { return text::toLowerAscii(kAllTags); }
std::string allTagsX() { return text::toLowerAscii(kAllTagsX); }
std::string sepTags() { return text::toLowerAscii(kSepTags); }

std::string prepareCheckStor(std::string_view input) {
  // One pass over the "<"s doing what twenty byte-exact replace-alls per
  // letter case would: mark each listed name in all lower or all upper case.
  // The void elements source, basefont and bgsound are marked too: with no
  // end tag of their own, they would count as an S or a B that never
  // closes. Only the whole name is marked: colgroup, embed and frameset, or
  // an element of the page's own such as "<brand-logo>", are no void
  // element, and their end tags are counted.
  static constexpr std::string_view kLower[] = {
      "area", "base", "body", "/body", "br",      "col",  "em",   "frame", "hr",     "img",
      "input", "isindex", "link", "/link", "meta", "param", "spacer", "source", "basefont", "bgsound"};
  static constexpr std::string_view kUpper[] = {
      "AREA", "BASE", "BODY", "/BODY", "BR",      "COL",  "EM",   "FRAME", "HR",     "IMG",
      "INPUT", "ISINDEX", "LINK", "/LINK", "META", "PARAM", "SPACER", "SOURCE", "BASEFONT", "BGSOUND"};
  // A tag's name runs up to a blank, a "/" or its ">".
  auto nameEndsAt = [](std::string_view rest, std::size_t at) {
    return at >= rest.size() || blank(rest[at]) || rest[at] == '/' || rest[at] == '>';
  };
  auto hit = [&](std::string_view rest, const auto& names) {
    for (std::string_view name : names)
      if (rest.substr(0, name.size()) == name && nameEndsAt(rest, name.size())) return true;
    return false;
  };
  std::string store(input);
  const std::string_view view(store);
  for (std::size_t p = view.find('<'); p != std::string_view::npos; p = view.find('<', p + 1)) {
    const std::string_view rest = view.substr(p + 1);
    if (hit(rest, kLower) || hit(rest, kUpper)) store[p] = '\f';
  }
  return store;
}

namespace {

// Whether the text holds an "xmlns" outside the start tags of svg and math
// elements: an HTML page declares their namespaces too (an inline icon's
// <svg xmlns="http://www.w3.org/2000/svg">) and stays HTML. One pass.
bool xmlnsOutsideForeignElements(std::string_view t) {
  std::size_t from = 0;
  std::size_t lastLt = text::npos;  // the last "<" before the occurrence
  bool closed = true;               // a ">" stands between it and the occurrence
  for (;;) {
    const std::size_t hit = text::find(t.substr(from), "xmlns");
    if (hit == text::npos) return false;
    const std::size_t at = from + hit;
    const std::string_view between = t.substr(from, at - from);
    if (const std::size_t lt = between.rfind('<'); lt != std::string_view::npos) {
      lastLt = from + lt;
      closed = between.find('>', lt) != std::string_view::npos;
    } else if (between.find('>') != std::string_view::npos) {
      closed = true;
    }
    if (closed || lastLt == text::npos) return true;
    std::size_t end = lastLt + 1;
    while (end < t.size() && std::isalnum(static_cast<unsigned char>(t[end]))) ++end;
    const std::string_view name = t.substr(lastLt + 1, end - lastLt - 1);
    if (!text::equalsCI(name, "svg") && !text::equalsCI(name, "math")) return true;
    from = at + 5;
  }
}

}  // namespace

bool isXhtmlPage(std::string_view separated, std::string_view pageName, bool allCodeXHTML) {
  const std::size_t doctype = text::find(separated, "!DOCTYPE");
  const std::string_view window = separated.substr(doctype == text::npos ? 0 : doctype, 150);
  return text::contains(window, "XHTML") || xmlnsOutsideForeignElements(separated) ||
         text::contains(pageName, ".xml") || allCodeXHTML;
}

TagCountResult countUnbalancedTags(const TagCountInput& in, TagCountProgress progress,
                                   void* progressContext) {
  TagCountResult result;
  result.isX = isXhtmlPage(in.separated, in.pageName, in.allCodeXHTML);
  const std::vector<std::string> names = splitNames(result.isX ? allTagsX() : allTags());
  result.listSize = static_cast<long>(names.size());
  long n = result.listSize;
  if (!result.isX) n -= 1;  // P is never counted on an HTML page
  if (!FileKinds::nameHas(in.pageName, ".htm")) n -= 7;
  result.namesChecked = n;

  // Tag-name pass.
  {
    const bool codeInText = in.corrupt || markup::scanOptionsFor(false, in.pageName).wholeCode;
    const std::string store = prepareCheckStor(in.separated);
    const auto counts =
        countPairs(store, names, static_cast<std::size_t>(n), true, true, codeInText);
    // Of each name, the openings less the closings inside the markup blocks.
    std::vector<long> inBlocks(static_cast<std::size_t>(n), 0);
    for (std::string_view blocks : in.markupBlocks) {
      const auto c = countPairs(prepareCheckStor(blocks), names, static_cast<std::size_t>(n), true,
                                true, codeInText);
      for (long i = 0; i < n; ++i) inBlocks[i] += c[i].open - c[i].close;
    }
    const bool quiet = text::containsBytes(in.separated, "<support");
    for (long i = 0; i < n; ++i) {
      if (progress) progress(progressContext, i + 1, result.listSize + 9);
      long d = counts[i].open - counts[i].close;
      // Closings of the markup that openings inside the blocks account for,
      // or the other way round; never more than the markup lacks.
      if (d < 0 && inBlocks[i] > 0) d = std::min(0L, d + inBlocks[i]);
      else if (d > 0 && inBlocks[i] < 0) d = std::max(0L, d + inBlocks[i]);
      d = std::labs(d);
      if (d == 0 || quiet) continue;
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) + " incomplete <" +
                                names[i] + ">  </" + names[i] + "> tag " + pairWord(d));
    }
  }

  // Server-delimiter pass.
  {
    // As the server and the browser read them: a closer ends code that an
    // opener of its own began, one closer for each opener; any other "?>"
    // or "%>" is text ("&lt;%@ page %>" shown in a listing, the "?>" of an
    // "&lt;?xml ... ?>" in a code sample, "width=33%>"). A "?>" is never
    // the "?" of a "<?".
    const std::string_view page = in.unseparated;
    const PairCount php = serverDelimiters(page, '?');
    const PairCount asp = serverDelimiters(page, '%');
    // The "xphp" that a counted "<?php" leaves.
    const bool phpWord = text::contains(page, "<?php") || text::contains(page, "xphp");
    const bool quiet =
        text::containsBytes(in.separated, ">)/") || text::containsBytes(in.separated, ">(");
    if (const long d = std::labs(php.open - php.close); d != 0 && !quiet)
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) +
                                (phpWord ? " incomplete <?php  ?> tag " : " incomplete <?  ?> tag ") +
                                pairWord(d));
    if (const long d = std::labs(asp.open - asp.close); d != 0 && !quiet)
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) +
                                " incomplete <%  %> tag " + pairWord(d));
  }

  // Block-tag pass.
  if (text::containsBytes(in.unseparated, "/>") || text::containsBytes(in.unseparated, "<\\/")) {
    const std::vector<std::string> blocks = splitNames(sepTags());
    const auto counts = countPairs(in.unseparated, blocks, blocks.size(), false, false, false);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const long d = std::labs(counts[i].open - counts[i].close);
      if (d == 0) continue;
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) + " incomplete <" +
                                blocks[i] + "  </" + blocks[i] + " tag " + pairWord(d));
    }
  }
  return result;
}

}  // namespace trimora::tags
