#pragma once
// A light lexer of page markup for the markup steps. It does not build a
// tree; it tells the steps which bytes they may change and what stands
// around a position:
//  * raw spans: bytes no markup step may change (quoted attribute values,
//    textarea content, server code and script or style elements of a page
//    that was not separated, the whole text of a code page or of a page
//    whose scripts take its markup over);
//  * tags: where each tag begins and ends, its lower-case name, and whether
//    white space next to it renders (block-level and non-rendered elements
//    are "boundaries": a line break next to one shows nothing, unless the
//    page's styles make it an inline box).
// One scan is linear in the text; steps rescan after they change the text.
// A scan looks at every byte once: "<" is found with memchr, its next byte
// decides what follows, tag names are lower-cased in place (they fit the
// string's own buffer) and quoted values are skipped with memchr.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::markup {

struct PageStyles;

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last byte
};

struct Tag {
  std::size_t begin = 0;  // the "<"
  std::size_t end = 0;    // one past the ">" (or the end of the text)
  std::string name;       // lower case; "!--" for comments, "!doctype", "" for markers
  bool isEnd = false;     // "</name"
  bool isMarker = false;  // a protected block's marker
  bool boundary = false;  // white space next to it does not render
  // White space just after it makes the browser open again a formatting
  // element that an other element's end closed (see markReopeningTags).
  bool reopens = false;
};

// An edit of a scanned text: `delta` bytes come in (or go, when negative)
// just before the byte at `pos` of the scanned text.
struct TextEdit {
  std::size_t pos = 0;
  std::ptrdiff_t delta = 0;
};

struct ScanOptions {
  // The page was not separated: server code, scripts, styles and
  // preformatted elements are still in the text and are raw.
  bool inlineCode = false;
  // Nothing of the text is markup (a script, style-sheet or server-code page).
  bool wholeCode = false;
  // Comment contents are raw too.
  bool rawComments = false;
  // The page's markup is taken over as it stands by its scripts (see
  // HydratedMarkup.h): all of it is raw.
  bool hydrated = false;
  // What the page's style rules say of its elements' white space (see
  // PageStyles.h): the elements that keep it whole, and those that stand
  // in a line as inline boxes, next to which white space shows.
  const PageStyles* styles = nullptr;
};

class MarkupScan {
 public:
  MarkupScan() = default;  // the scan of an empty text
  MarkupScan(std::string_view text, const ScanOptions& options);
  // Scans `text` afresh, keeping the storage of the last scan: a step that
  // scans one text after another allocates only when a text has more tags.
  void rebuild(std::string_view text, const ScanOptions& options);

  // Room for this many tags and raw spans, so that a first scan of a page
  // does not grow its storage step by step.
  void reserve(std::size_t tags, std::size_t raw) {
    tags_.reserve(tags);
    raw_.reserve(raw);
  }

  const std::vector<Span>& raw() const { return raw_; }
  const std::vector<Tag>& tags() const { return tags_; }

  // True when [begin, end) overlaps no raw span.
  bool editable(std::size_t begin, std::size_t end) const;
  // The tag that ends (one past its ">") exactly at `end`, or nullptr.
  const Tag* tagEndingAt(std::size_t end) const;
  // The tag that begins (its "<") exactly at `begin`, or nullptr.
  const Tag* tagStartingAt(std::size_t begin) const;
  // The tag whose bytes include `pos`, or nullptr.
  const Tag* tagContaining(std::size_t pos) const;
  // Inside <head> (before <body>): white space there never renders.
  bool inHead(std::size_t pos) const { return pos >= headBegin_ && pos < headEnd_; }
  // The head's bounds (npos when the text has none).
  std::size_t headBegin() const { return headBegin_; }
  std::size_t headEnd() const { return headEnd_; }

  // White space at [begin, end) renders nothing: it stands in the head, or
  // next to a boundary tag on either side, and brings back no formatting
  // element left open (the tag before it does not reopen one).
  bool whiteSpaceIsSilent(std::size_t begin, std::size_t end) const;

  // Moves the scan onto the text that `edits` (ascending by position) made
  // of the scanned one, without lexing it again. The result is the scan of
  // the new text only when the edits leave every tag, raw span and "<" of
  // text lexed as before: white space added before a tag, or taken out of
  // editable white space so that a "<" of text is still followed by a byte
  // that starts no tag.
  void applyEdits(const std::vector<TextEdit>& edits);
  // Takes the tags for which `tagGone(tag)` holds and the raw spans for
  // which `rawGone(span)` holds out of the scan, before applyEdits moves the
  // rest: for edits that take exactly those tags out of the text, or the
  // quotes around exactly those spans, where the bytes around them lex as
  // before (no "<" just before a tag taken out, a value that reads the same
  // unquoted).
  template <class TagGone, class RawGone>
  void forget(TagGone tagGone, RawGone rawGone) {
    std::erase_if(tags_, tagGone);
    std::erase_if(raw_, rawGone);
    cursor_ = 0;
  }

 private:
  std::vector<Span> raw_;
  std::vector<Tag> tags_;
  std::size_t headBegin_ = std::string::npos;
  std::size_t headEnd_ = std::string::npos;
  mutable std::size_t cursor_ = 0;  // raw span hint for mostly ascending queries
};

// Sets each tag's `reopens` from the tags before it, in one pass; text is
// the scanned text.
void markReopeningTags(std::string_view text, std::vector<Tag>& tags);

// Elements that show their white space as written by their name alone (pre,
// textarea, listing, xmp, plaintext): no step changes a byte of their text.
bool keepsWhiteSpaceByName(std::string_view lowerName);

// Elements next to which white space renders nothing (block-level elements,
// line breaks, and elements that are never shown).
bool isBoundaryElement(std::string_view lowerName);

// An element that asks for its white space to be kept (xml:space="preserve",
// as SVG text does, or a style of white-space: pre, pre-wrap, pre-line or
// break-spaces), as <pre> does by its name: whether the start tag
// text[begin, end) (its "<" to one past its ">") holds that request.
bool preservesSpace(std::string_view text, std::size_t begin, std::size_t end);
// The value of the attribute `name` of the start tag text `tag` (its "<"
// to its ">"), without its quotes, as the tag reader reads it; empty when
// the tag has none or cannot be read.
std::string_view tagAttributeValue(std::string_view tag, std::string_view name);
// Whether `text` names either request at all: only then are its start tags
// asked.
bool mayPreserveSpace(std::string_view text);
// One past the end tag that closes the element `lowerName` whose start tag
// ends just before `from`, elements of the same name inside it counted;
// the text's size when it is never closed.
std::size_t elementEnd(std::string_view text, std::string_view lowerName, std::size_t from);

// Options for the page in hand: code pages are raw as a whole, pages that
// were not separated keep their server code and scripts raw.
ScanOptions scanOptionsFor(bool isSeparated, std::string_view pageName);

// Replaces every non-overlapping occurrence of `find` (left to right, one
// pass) by `repl` where the match lies outside raw spans and `accept`
// (if given) agrees. `ignoreCase` compares ASCII letters without case.
// `accept` gets the scan of the text as it was when the pass began and the
// match position.
template <class Accept>
std::string replaceWhere(std::string_view text, std::string_view find, std::string_view repl,
                         const MarkupScan& scan, bool ignoreCase, Accept accept);

std::string replaceOutsideRaw(std::string_view text, std::string_view find,
                              std::string_view repl, const ScanOptions& options,
                              bool ignoreCase = false);

// Byte classes used by several steps.
constexpr bool isSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace trimora::markup

#include "rerozovar/steps/MarkupScan.inl"
