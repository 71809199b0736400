#pragma once
// The attributes of one start tag, read the way a browser reads them:
// names up to white space, "=", "/" or ">"; values in double quotes, single
// quotes or unquoted. Decisions about a tag ("has an alt", "its source")
// are made on these, never on substrings of the tag.

#include <cstddef>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "rerozovar/minify/CodeLexer.h"

namespace trimora::attributes {

inline bool isTagSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

struct TagAttribute {
  std::string_view name;        // as written
  std::size_t nameBegin = 0;    // positions in the page text
  std::size_t valueBegin = 0;   // first byte of the value (after its quote)
  std::size_t valueEnd = 0;     // one past the value (its closing quote when quoted)
  std::size_t end = 0;          // one past the attribute (after the closing quote)
  char quote = 0;               // '"', '\'' or 0
  bool hasValue = false;
  std::string_view value;
};

struct StartTag {
  std::size_t begin = 0;     // the "<"
  std::size_t nameEnd = 0;   // one past the tag name
  std::size_t close = 0;     // the ">" that ends the tag
  std::size_t endOfAttributes = 0;  // the "/" of "/>" or the ">"
  bool selfClosing = false;  // ends with "/>"
  std::vector<TagAttribute> attributes;

  // The first attribute of that name (letter case ignored), or nullptr.
  const TagAttribute* find(std::string_view name) const;
};

// Reads the tag that starts at text[begin] ("<") and whose name is
// nameLength bytes long. A quoted value runs to its closing quote, "<" and
// ">" in it included, as a browser reads it. Nothing when the tag is not
// well formed as far as the program can tell: a quote that never closes, a
// "<" among its attributes (such as a block marker), or no ">" at all. The
// cost is bounded by the distance to the next "<" outside its quoted
// values.
std::optional<StartTag> parseStartTag(std::string_view text, std::size_t begin,
                                      std::size_t nameLength);

// A start tag of the page's markup as forEachMarkupTag hands it over.
struct MarkupTag {
  const StartTag& tag;
  std::string_view name;        // the tag name as written
  // For an element whose content is not markup (script, style, textarea,
  // title, xmp, iframe, noembed, plaintext): that content, up to its end
  // tag or the end of the text. Empty for every other element.
  std::string_view rawContent;
};

// Calls visit(MarkupTag) for every start tag of the text's markup, in page
// order: never for what only looks like a tag in a comment, in server code
// (from "<?" or "<%" to where minify::ServerCodeEnds says it ends: a "?>" in
// a PHP string does not end it), in a declaration, in the content of a
// raw-text element (handed over as rawContent instead) or in page text
// (escaped markup such as "&lt;img&gt;" is text). The content of a
// conditional comment ("<!--[if IE]>" up to "<![endif]-->") is markup to the
// browsers it names, and is walked. Tags that cannot be read are passed
// over: the walk goes on behind the first ">" after them. Linear in the
// length of the text.
// asXhtml: the text is read as XHTML, where a raw-text element written as
// an empty one (<script src="a.js"/>) has no content and the markup goes
// on right after it.
template <typename Visit>
void forEachMarkupTag(std::string_view text, Visit&& visit, bool asXhtml = false);
// The same walk, which also hands comment(content) the content of every
// comment of the markup that it passes over: from behind its "<!--" to
// its "-->", or to the end of the text for one that never closes (a
// conditional comment's content is walked as markup, as above).
template <typename Visit, typename Comment>
void forEachMarkupTag(std::string_view text, Visit&& visit, bool asXhtml, Comment&& comment);

// True for the elements whose content a browser reads as text, not markup.
bool isRawTextElement(std::string_view name);

// One past the end of the comment whose "<!--" stands at text[lt], as a
// browser ends it: at the first "-->" (its dashes may be the opener's own:
// "<!-->" and "<!--->" are whole comments) or "--!>" after the opener;
// npos for one that never ends. The search begins at `from` when that lies
// further on. A comment that does not end hides every later one's end too.
std::size_t commentEnd(std::string_view text, std::size_t lt, std::size_t from = 0);
// Whether `comment` (from its "<!--") is one whole comment, ended.
bool isClosedComment(std::string_view comment);
// What stands between the "<!--" of a whole comment and its end: nothing
// for "<!-->" and "<!--->".
std::string_view commentBody(std::string_view comment);

}  // namespace trimora::attributes

namespace trimora::attributes::detail {
inline bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isNameByte(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}
// Where what opens at text[p] ("<" followed by "!", "?" or "%") ends (one
// past it), or npos or the text's size when it runs to the end; p + 1 for a "<"
// that opens nothing of these. `server` is asked for server code, by a walk
// that meets its openers in page order. comment, when given, is set to the
// content of the comment passed over (to the end of the text for one that
// never closes); it stays empty where none is (a conditional comment's
// content is markup).
std::size_t skipNonTag(std::string_view text, std::size_t p, minify::ServerCodeEnds& server,
                       std::optional<std::string_view>* comment = nullptr);
// Where the content of the raw-text element `name` that starts at `from`
// ends: at its end tag, or at the end of the text.
std::size_t rawTextEnd(std::string_view text, std::size_t from, std::string_view name);
}  // namespace trimora::attributes::detail

template <typename Visit>
void trimora::attributes::forEachMarkupTag(std::string_view text, Visit&& visit, bool asXhtml) {
  forEachMarkupTag(text, std::forward<Visit>(visit), asXhtml, [](std::string_view) {});
}

template <typename Visit, typename Comment>
void trimora::attributes::forEachMarkupTag(std::string_view text, Visit&& visit, bool asXhtml,
                                           Comment&& comment) {
  minify::ServerCodeEnds server(text);
  std::size_t p = 0;
  while ((p = text.find('<', p)) != std::string_view::npos) {
    if (p + 1 >= text.size()) return;
    if (!detail::isNameStart(text[p + 1])) {
      std::optional<std::string_view> content;
      p = detail::skipNonTag(text, p, server, &content);
      if (content) comment(*content);
      if (p == std::string_view::npos) return;
      continue;
    }
    std::size_t e = p + 1;
    while (e < text.size() && detail::isNameByte(text[e])) ++e;
    const std::string_view name = text.substr(p + 1, e - p - 1);
    const auto tag = parseStartTag(text, p, e - p - 1);
    if (!tag) {
      const std::size_t gt = text.find('>', p);
      if (gt == std::string_view::npos) return;
      p = gt + 1;
      continue;
    }
    std::size_t next = tag->close + 1;
    std::string_view raw;
    if (isRawTextElement(name) && !(asXhtml && tag->selfClosing)) {
      const std::size_t end = detail::rawTextEnd(text, next, name);
      raw = text.substr(next, end - next);
      next = end;
    }
    visit(MarkupTag{*tag, name, raw});
    p = next;
  }
}
