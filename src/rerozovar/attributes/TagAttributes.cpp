/*
 * Splits a start tag into attributes with offsets into the page text, and finds where comments,
 * declarations, server code and raw text end. A scan that meets "<" can ask skipNonTag where to go
 * on, read a real tag with parseStartTag and, when isRawTextElement accepts its name, pass over
 * the content with rawTextEnd.
 */
#include "rerozovar/attributes/TagAttributes.h"

#include <algorithm>
#include <cstring>

#include "text/Text.h"

namespace trimora::attributes {

// With duplicate attributes the first one wins, as in browsers. The pointer leads into this tag's
// own list and lasts only while that list is unchanged.
const TagAttribute* StartTag::find(std::string_view name) const {
  for (const auto& a : attributes)
    if (text::equalsCI(a.name, name)) return &a;
  return nullptr;
}

std::optional<StartTag> parseStartTag(std::string_view t, std::size_t begin,
                                      std::size_t nameLength) {
  StartTag tag;
  tag.begin = begin;
  tag.nameEnd = begin + 1 + nameLength;
  std::size_t p = tag.nameEnd;
  const std::size_t n = t.size();
  while (p < n) {
    const char c = t[p];
    if (isTagSpace(c)) {
      ++p;
      continue;
    }
    if (c == '>') {
      tag.close = p;
      tag.endOfAttributes = p;
      return tag;
    }
    if (c == '<') return std::nullopt;
    if (c == '/') {
      std::size_t q = p + 1;
      while (q < n && isTagSpace(t[q])) ++q;
      if (q < n && t[q] == '>') {
        tag.close = q;
        // Stands at the slash, not at ">", so that text inserted here lands ahead of "/>".
        tag.endOfAttributes = p;
        tag.selfClosing = true;
        return tag;
      }
      ++p;  // a stray "/" between attributes
      continue;
    }
    // With these refused, the name loop below takes at least one character, so the outer loop
    // always moves on.
    if (c == '"' || c == '\'' || c == '=') return std::nullopt;
    TagAttribute a;
    a.nameBegin = p;
    while (p < n && !isTagSpace(t[p]) && t[p] != '=' && t[p] != '>' && t[p] != '/' &&
           t[p] != '<' && t[p] != '"' && t[p] != '\'')
      ++p;
    a.name = t.substr(a.nameBegin, p - a.nameBegin);
    // q looks ahead for "=" while p stays behind the name: in "alt >" the attribute ends right
    // after "alt".
    std::size_t q = p;
    while (q < n && isTagSpace(t[q])) ++q;
    if (q < n && t[q] == '=') {
      ++q;
      while (q < n && isTagSpace(t[q])) ++q;
      if (q >= n) return std::nullopt;
      a.hasValue = true;
      if (t[q] == '"' || t[q] == '\'') {
        a.quote = t[q];
        a.valueBegin = q + 1;
        const std::size_t closeQuote = t.find(a.quote, a.valueBegin);
        if (closeQuote == std::string_view::npos) return std::nullopt;
        a.valueEnd = closeQuote;
        a.end = closeQuote + 1;
      } else {
        a.valueBegin = q;
        std::size_t e = q;
        while (e < n && !isTagSpace(t[e]) && t[e] != '>' && t[e] != '<') {
          // A slash ends an unquoted value only right before ">": "src=a.gif/>" gives "a.gif" and
          // a self-closing tag, while "href=a/b" keeps its slash.
          if (t[e] == '/' && e + 1 < n && t[e + 1] == '>') break;
          ++e;
        }
        a.valueEnd = e;
        a.end = e;
      }
      a.value = t.substr(a.valueBegin, a.valueEnd - a.valueBegin);
      p = a.end;
    } else {
      a.valueBegin = a.valueEnd = a.end = p;
    }
    tag.attributes.push_back(a);
  }
  return std::nullopt;
}

bool isRawTextElement(std::string_view name) {
  // Asked for every tag of a page: the names' lengths are known here, not
  // measured at each call.
  static constexpr std::string_view kRaw[] = {"script", "style",  "textarea", "title",
                                              "xmp",    "iframe", "noembed",  "plaintext"};
  for (const std::string_view raw : kRaw)
    if (text::equalsCI(name, raw)) return true;
  return false;
}

std::size_t commentEnd(std::string_view t, std::size_t lt, std::size_t from) {
  const std::size_t n = t.size();
  // Starting at the opener's own dashes lets "<!-->" close at once: with lt 0, d is 2 and the
  // result 5.
  for (std::size_t d = std::max(from, lt + 2); d + 2 < n;) {
    const void* q = std::memchr(t.data() + d, '-', n - 2 - d);
    if (!q) break;
    d = static_cast<std::size_t>(static_cast<const char*>(q) - t.data());
    if (t[d + 1] == '-') {
      if (t[d + 2] == '>') return d + 3;
      // Here the opener's dashes do not count, so "<!--!>" stays open.
      if (d >= lt + 4 && t[d + 2] == '!' && d + 3 < n && t[d + 3] == '>') return d + 4;
    }
    ++d;
  }
  return std::string_view::npos;
}

bool isClosedComment(std::string_view c) {
  return c.starts_with("<!--") && commentEnd(c, 0) == c.size();
}

std::string_view commentBody(std::string_view c) {
  // Expects a closed comment. For "<!-->" close is 2, ahead of the body's start at 4, hence the
  // empty result.
  const std::size_t close = c.ends_with("--!>") ? c.size() - 4 : c.size() - 3;
  return close <= 4 ? std::string_view() : c.substr(4, close - 4);
}

namespace detail {

// Needs a character behind p. Returns where the scan goes on, or npos for a comment or declaration
// left open. The comment output is set only for plain comments, and an open one yields the rest of
// the text.
std::size_t skipNonTag(std::string_view t, std::size_t p, minify::ServerCodeEnds& server,
                       std::optional<std::string_view>* comment) {
  auto past = [&](std::string_view close, std::size_t from) {
    const std::size_t e = t.find(close, from);
    return e == std::string_view::npos ? std::string_view::npos : e + close.size();
  };
  const char c = t[p + 1];
  if (c == '?' || c == '%') return server.after(p);
  if (c != '!') return p + 1;
  if (t.compare(p, 4, "<!--") == 0) {
    // Its content is markup to the browsers that a conditional comment names.
    if (text::startsWithCI(t.substr(p + 4), "[if")) return past("]>", p + 4);
    const std::size_t end = commentEnd(t, p);
    if (comment)
      *comment = end == std::string_view::npos ? t.substr(p + 4) : commentBody(t.substr(p, end - p));
    return end;
  }
  return past(">", p + 2);  // a declaration, "<![endif]-->" among them
}

std::size_t rawTextEnd(std::string_view t, std::size_t from, std::string_view name) {
  if (text::equalsCI(name, "plaintext")) return t.size();
  const std::string close = "</" + std::string(name);
  for (std::size_t e = text::find(t, close, from); e != text::npos;
       e = text::find(t, close, e + 1)) {
    const std::size_t after = e + close.size();
    // The name must end here, so "</titles>" does not close a title.
    if (after >= t.size() || isTagSpace(t[after]) || t[after] == '>' || t[after] == '/') return e;
  }
  return t.size();
}

}  // namespace detail

}  // namespace trimora::attributes
