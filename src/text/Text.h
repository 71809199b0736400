#pragma once
// Byte-string primitives with the semantics the whole program relies on.
//
// Page text is bytes: nothing here decodes or validates an encoding.
// "Plain" operations ignore ASCII letter case; the "Bytes" variants compare
// exactly. Positions are 0-based; std::string::npos means "not found".
// replaceFirst changes the first match only; replaceAll is one left-to-right
// pass (so "aaa" with "aa" -> "a" gives "aa": collapsing runs needs a loop
// or a dedicated pass). Field numbers are 1-based and the number of fields
// is the number of separators plus one. Every function is linear in the
// length of its input for a fixed needle.

#include <cstddef>
#include <string>
#include <string_view>

namespace trimora::text {

inline constexpr std::size_t npos = std::string::npos;

inline char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);

bool equalsCI(std::string_view a, std::string_view b);
bool startsWithCI(std::string_view s, std::string_view prefix);
bool endsWithCI(std::string_view s, std::string_view suffix);

// First occurrence of needle at or after from; an empty needle is found at from.
std::size_t find(std::string_view hay, std::string_view needle, std::size_t from = 0);
std::size_t findBytes(std::string_view hay, std::string_view needle, std::size_t from = 0);
// The first occurrence of a needle at or after a position, for a reader
// that moves forward through one text: it searches again only when asked
// for a place before the last search began or past the occurrence that
// search found, so a reader's questions together read the text once.
class NextFind {
 public:
  explicit NextFind(std::string_view needle) : needle_(needle) {}
  std::size_t in(std::string_view hay, std::size_t from) {
    if (from_ == npos || from < from_ || (at_ != npos && at_ < from)) {
      from_ = from;
      at_ = findBytes(hay, needle_, from);
    }
    return at_;
  }

 private:
  std::string_view needle_;
  std::size_t from_ = npos, at_ = npos;
};
// Last occurrence that starts at or before `before` (npos: anywhere).
std::size_t rfind(std::string_view hay, std::string_view needle, std::size_t before = npos);

bool contains(std::string_view hay, std::string_view needle);
bool containsBytes(std::string_view hay, std::string_view needle);

// Number of non-overlapping occurrences, counted left to right.
std::size_t count(std::string_view hay, std::string_view needle);
std::size_t countBytes(std::string_view hay, std::string_view needle);

std::string replaceFirst(std::string_view s, std::string_view from, std::string_view to);
std::string replaceFirstBytes(std::string_view s, std::string_view from, std::string_view to);
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string replaceAllBytes(std::string_view s, std::string_view from, std::string_view to);
// The same on s itself: no copy when nothing matches, and none at all when
// to is no longer than from. from and to must not lie inside s. True when
// anything matched.
bool replaceAllIn(std::string& s, std::string_view from, std::string_view to);
bool replaceAllBytesIn(std::string& s, std::string_view from, std::string_view to);

// Fields separated by sep (plain: sep compared without letter case).
std::size_t countFields(std::string_view s, std::string_view sep);
std::size_t countFieldsBytes(std::string_view s, std::string_view sep);
// Field n (1-based); empty when n is 0 or beyond the last field.
std::string_view nthField(std::string_view s, std::string_view sep, std::size_t n);
std::string_view nthFieldBytes(std::string_view s, std::string_view sep, std::size_t n);

// The byte-order mark in UTF-8, with which a page may begin.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Leading and trailing blanks, tabs and line ends removed.
std::string_view trim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view rtrim(std::string_view s);

// Every CR LF, lone CR and lone LF becomes `eol`.
std::string normalizeLineEnds(std::string_view s, std::string_view eol = "\n");
// The same with a one-byte eol, in place.
void normalizeLineEndsInPlace(std::string& s, char eol);

// Word characters of the whole-word search: ASCII letters, digits, '_', and
// every byte of a non-ASCII (UTF-8) character.
inline bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c >= 0x80;
}

// 1-based byte position of the leftmost occurrence of word in text that has
// no word character right before or right after it; 0 when there is none.
int findWholeWord(std::string_view text, std::string_view word, bool caseSensitive);

// Every byte but the unreserved ones of a URL (ASCII letters, digits, "-._~")
// and those of alsoKept becomes %XX, with capital hex digits.
std::string percentEncoded(std::string_view s, std::string_view alsoKept = {});
// The value of a hexadecimal digit (either letter case), or -1.
int hexDigitValue(char c);

}  // namespace trimora::text
