/*
 * Searches, compares, splits, rewrites and trims byte strings, either byte for byte or with letter
 * case ignored. Both kinds of forward search end in search(), which filters positions by two rare
 * needle bytes before it compares the needle whole. Counting, replacing and field splitting are
 * templates that take one of the two searches as a parameter, so they share its rules for empty
 * needles and ends of text. The only shared data are constant tables, so no call depends on an
 * earlier one. A string_view result points into the argument, which must outlive it.
 */
#include "text/Text.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trimora::text {

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

std::string toUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool equalsCI(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool startsWithCI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsCI(s.substr(0, prefix.size()), prefix);
}

bool endsWithCI(std::string_view s, std::string_view suffix) {
  // The size test has to come first: for a suffix longer than s the subtraction would wrap and
  // substr would throw.
  return s.size() >= suffix.size() && equalsCI(s.substr(s.size() - suffix.size()), suffix);
}

namespace {

// One unsigned comparison covers both cases and both bounds: '[' (0x5B) becomes 0x7B, 26 past 'a',
// and fails, while '0' stays 0x30 and wraps to a huge number.
bool isAsciiLetter(char c) { return (static_cast<unsigned char>(c) | 0x20u) - 'a' < 26u; }

// One needle byte as the candidate filter tests it: a letter, when case does
// not count, in either case (its byte with bit 0x20 set), anything else as it is.
struct Probe {
  char value;
  char fold;  // 0x20 for a case-free letter, else 0
};

// A probe may let a wrong position through, since matchesAt decides, but it must never reject a
// right one. Bit 0x20 is folded for letters alone; folding it for other bytes would make '[' and
// '{' look the same.
Probe probeFor(char c, bool caseFree) {
  if (caseFree && isAsciiLetter(c)) return {static_cast<char>(c | 0x20), 0x20};
  return {c, 0};
}

bool probeHolds(Probe p, char c) { return static_cast<char>(c | p.fold) == p.value; }

// The whole needle at hay[at].
bool matchesAt(const char* at, std::string_view needle, bool caseFree) {
  // Both ways read needle.size() bytes from `at`. search() guarantees them by never trying a start
  // past lastStart.
  if (!caseFree) return std::memcmp(at, needle.data(), needle.size()) == 0;
  for (std::size_t k = 0; k < needle.size(); ++k)
    if (lowerAscii(at[k]) != lowerAscii(needle[k])) return false;
  return true;
}

// How often a byte turns up in pages, roughly (markup, English text, code),
// in parts per thousand; a letter without case counts both its cases. The
// search filters on the needle's two rarest bytes, so that a needle such as
// "</script>" is not tried at every "<" or ">".
constexpr int countOf(unsigned char c, bool caseFree) {
  constexpr std::string_view kLetters = "etaoinsrhldcumpfgywbvkxjqz";
  constexpr int kLetterCount[] = {90, 70, 60, 60, 55, 55, 55, 50, 40, 35, 30, 30, 25,
                                  22, 20, 18, 16, 15, 15, 12, 8, 6, 2, 1, 1, 1};
  if (static_cast<unsigned>((c | 0x20u) - 'a') < 26u) {
    const int lower = kLetterCount[kLetters.find(static_cast<char>(c | 0x20))];
    // Capitals are put at an eighth of the small letter's count, plus one so that none is zero:
    // 'e' gives 90, 'E' gives 12, and 'e' without case 90 + 11 + 1 = 102.
    if (caseFree) return lower + lower / 8 + 1;
    return (c & 0x20) ? lower : lower / 8 + 1;
  }
  switch (c) {
    case ' ': return 150;
    case '<': case '>': return 30;
    case '"': return 25;
    case '/': case '=': return 20;
    case '\r': case '\n': case '.': return 10;
    case '-': case '\t': case ',': return 8;
    case ':': case '_': case ';': case '\'': case '&': case '(': case ')': case '#': return 3;
    default: return (c >= '0' && c <= '9') ? 5 : 1;
  }
}

// The counts above for every byte, worked out when the program is built:
// a search asks for them on every call, also on short texts.
struct FrequencyTable {
  // One byte per count is enough while the largest is 150, for a blank; a count above 255 would be
  // cut off by the casts below.
  unsigned char exact[256];
  unsigned char caseFree[256];
};
constexpr FrequencyTable makeFrequencyTable() {
  FrequencyTable t{};
  for (int c = 0; c < 256; ++c) {
    t.exact[c] = static_cast<unsigned char>(countOf(static_cast<unsigned char>(c), false));
    t.caseFree[c] = static_cast<unsigned char>(countOf(static_cast<unsigned char>(c), true));
  }
  return t;
}
constexpr FrequencyTable kFrequency = makeFrequencyTable();

int frequency(char ch, bool caseFree) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return caseFree ? kFrequency.caseFree[c] : kFrequency.exact[c];
}

// The positions in the needle of its rarest byte and of the next rarest.
void rarestTwo(std::string_view needle, bool caseFree, std::size_t& o1, std::size_t& o2) {
  o1 = 0;
  // The needle must not be empty, or this wraps; search() has returned by then. A needle of one
  // byte gets position 0 twice, so both probes test the same byte.
  o2 = needle.size() - 1;
  if (needle.size() < 2) return;
  int f1 = 1 << 30, f2 = 1 << 30;
  for (std::size_t k = 0; k < needle.size(); ++k) {
    const int f = frequency(needle[k], caseFree);
    // Without case, "</script>" keeps '/' (20) at position 1 and 'p' (23) at position 6, ahead of
    // '<' and '>' (30 each). On equal counts the earlier position stays.
    if (f < f1) {
      f2 = f1;
      o2 = o1;
      f1 = f;
      o1 = k;
    } else if (f < f2) {
      f2 = f;
      o2 = k;
    }
  }
}

// The first position at or after `from` where the needle starts. Candidates
// are the positions where the needle's two rarest bytes fit (16 at a time
// where the processor allows), each then checked whole; for a fixed needle
// the work is linear in the haystack.
std::size_t search(std::string_view hay, std::string_view needle, std::size_t from,
                   bool caseFree) {
  // A start equal to hay.size() is allowed: an empty needle matches there, and the loops below
  // pass it after a match at the very end. Anything larger has to leave here, before the
  // subtraction below can wrap.
  if (from > hay.size()) return npos;
  const std::size_t m = needle.size();
  if (m == 0) return from;
  if (m > hay.size() - from) return npos;
  const char* h = hay.data();
  // A single byte with only one form needs no filter, so memchr finds it. A lone letter without
  // case has two forms and goes on to the probes.
  if (m == 1 && probeFor(needle[0], caseFree).fold == 0) {
    const void* p = std::memchr(h + from, needle[0], hay.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - h) : npos;
  }
  std::size_t o1, o2;
  rarestTwo(needle, caseFree, o1, o2);
  const Probe first = probeFor(needle[o1], caseFree);
  const Probe second = probeFor(needle[o2], caseFree);
  const std::size_t lastStart = hay.size() - m;  // the last position a match can start at
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i firstValue = _mm_set1_epi8(first.value);
  const __m128i firstFold = _mm_set1_epi8(first.fold);
  const __m128i secondValue = _mm_set1_epi8(second.value);
  const __m128i secondFold = _mm_set1_epi8(second.fold);
  // All 16 starts of a block must be possible ones, which also keeps both loads inside the
  // haystack. With 100 bytes and a needle of 9, lastStart is 91, so from 0 the blocks begin at 0
  // to 64 and the loop below takes 80 to 91.
  while (i + 16 <= lastStart + 1) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + o1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + o2));
    const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), firstValue),
                                      _mm_cmpeq_epi8(_mm_or_si128(b, secondFold), secondValue));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
    // Bit k stands for start i + k. Taking the lowest bit first, then clearing it, makes the first
    // match found the leftmost one.
    while (bits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (matchesAt(h + at, needle, caseFree)) return at;
      bits &= bits - 1;
    }
    i += 16;
  }
#endif
  // Takes the starts too few for a block, or all of them where SSE2 is not there.
  for (; i <= lastStart; ++i)
    if (probeHolds(first, h[i + o1]) && probeHolds(second, h[i + o2]) &&
        matchesAt(h + i, needle, caseFree))
      return i;
  return npos;
}

}  // namespace

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from) {
  return search(hay, needle, from, true);
}

std::size_t findBytes(std::string_view hay, std::string_view needle, std::size_t from) {
  return search(hay, needle, from, false);
}

std::size_t rfind(std::string_view hay, std::string_view needle, std::size_t before) {
  if (needle.size() > hay.size()) return npos;
  // `before` is the last start allowed, not an end: looking for "/" in "a/b/c" from 2 gives 1.
  // Capping it keeps the needle inside the text.
  std::size_t i = std::min(before, hay.size() - needle.size());
  for (;;) {
    if (equalsCI(hay.substr(i, needle.size()), needle)) return i;
    if (i == 0) return npos;
    --i;
  }
}

bool contains(std::string_view hay, std::string_view needle) { return find(hay, needle) != npos; }
bool containsBytes(std::string_view hay, std::string_view needle) {
  return findBytes(hay, needle) != npos;
}

namespace {

template <typename Finder>
std::size_t countWith(std::string_view hay, std::string_view needle, Finder f) {
  // An empty needle is found wherever the search starts, so the loop would never move on. Matches
  // are counted without overlap: "aa" is in "aaa" once.
  if (needle.empty()) return 0;
  std::size_t n = 0;
  for (std::size_t p = f(hay, needle, 0); p != npos; p = f(hay, needle, p + needle.size())) ++n;
  return n;
}

template <typename Finder>
std::string replaceWith(std::string_view s, std::string_view from, std::string_view to, bool all,
                        Finder f) {
  // An empty `from` would match without moving pos, so the text is returned as it is. The searches
  // read s and not the output, so inserted text is never replaced again: "%" to "%25" turns "50%"
  // into "50%25".
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t p = f(s, from, 0); p != npos; p = f(s, from, pos)) {
    if (out.empty()) out.reserve(s.size());
    out.append(s.substr(pos, p - pos));
    out.append(to);
    pos = p + from.size();
    if (!all) break;
  }
  // Every match moves pos past at least one byte, so 0 means that none was found.
  if (pos == 0) return std::string(s);
  out.append(s.substr(pos));
  return out;
}

// The text is written over as it is read: the write position never passes
// the read position, so the searches only read text not yet written over.
template <typename Finder>
bool replaceWithIn(std::string& s, std::string_view from, std::string_view to, Finder f) {
  if (from.empty()) return false;
  std::size_t p = f(s, from, 0);
  if (p == npos) return false;
  // A longer replacement would overtake the read position, so it is built in a new string. The
  // in-place way below overwrites s while `from` and `to` are still read, so neither may be a view
  // into s.
  if (to.size() > from.size()) {
    s = replaceWith(s, from, to, true, f);
    return true;
  }
  char* const d = s.data();
  std::size_t w = p, pos = p;
  for (; p != npos; p = f(s, from, pos)) {
    std::memmove(d + w, d + pos, p - pos);
    w += p - pos;
    if (!to.empty()) std::memcpy(d + w, to.data(), to.size());
    w += to.size();
    pos = p + from.size();
  }
  // Closes the gap between what was written and the untouched rest. For "--" to "-" in "a--b--c",
  // w ends at 4 and pos at 6, and erasing two bytes leaves "a-b-c".
  s.erase(w, pos - w);
  return true;
}

// Fields count from 1: field 2 of "a,b,c" is "b". A field past the last gives an empty view, just
// as an empty field does; countFields tells them apart.
template <typename Finder>
std::string_view nthFieldWith(std::string_view s, std::string_view sep, std::size_t n, Finder f) {
  if (n == 0) return {};
  if (sep.empty()) return n == 1 ? s : std::string_view{};
  std::size_t start = 0;
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t p = f(s, sep, start);
    if (p == npos) return {};
    start = p + sep.size();
  }
  std::size_t end = f(s, sep, start);
  return s.substr(start, end == npos ? npos : end - start);
}

std::size_t findB(std::string_view h, std::string_view n, std::size_t from) {
  return findBytes(h, n, from);
}
std::size_t findCI(std::string_view h, std::string_view n, std::size_t from) {
  return find(h, n, from);
}

}  // namespace

std::size_t count(std::string_view hay, std::string_view needle) {
  return countWith(hay, needle, findCI);
}
std::size_t countBytes(std::string_view hay, std::string_view needle) {
  return countWith(hay, needle, findB);
}

std::string replaceFirst(std::string_view s, std::string_view from, std::string_view to) {
  return replaceWith(s, from, to, false, findCI);
}
std::string replaceFirstBytes(std::string_view s, std::string_view from, std::string_view to) {
  return replaceWith(s, from, to, false, findB);
}
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  return replaceWith(s, from, to, true, findCI);
}
std::string replaceAllBytes(std::string_view s, std::string_view from, std::string_view to) {
  return replaceWith(s, from, to, true, findB);
}
bool replaceAllIn(std::string& s, std::string_view from, std::string_view to) {
  return replaceWithIn(s, from, to, findCI);
}
bool replaceAllBytesIn(std::string& s, std::string_view from, std::string_view to) {
  return replaceWithIn(s, from, to, findB);
}

std::size_t countFields(std::string_view s, std::string_view sep) {
  // No separator found still means one field, so even an empty text has one. Separators are
  // matched as in nthField, so 1 up to this count are its valid numbers.
  return sep.empty() ? 1 : count(s, sep) + 1;
}
std::size_t countFieldsBytes(std::string_view s, std::string_view sep) {
  return sep.empty() ? 1 : countBytes(s, sep) + 1;
}
std::string_view nthField(std::string_view s, std::string_view sep, std::size_t n) {
  return nthFieldWith(s, sep, n, findCI);
}
std::string_view nthFieldBytes(std::string_view s, std::string_view sep, std::size_t n) {
  return nthFieldWith(s, sep, n, findB);
}

namespace {
// Form feed is not among these, unlike in the white space that links are stripped of.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string_view ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isTrimmed(s[i])) ++i;
  return s.substr(i);
}
std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && isTrimmed(s[n - 1])) --n;
  return s.substr(0, n);
}
std::string_view trim(std::string_view s) { return rtrim(ltrim(s)); }

namespace {

// The first CR or LF at or after i, or n.
std::size_t nextLineEnd(const char* s, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  // Only whole blocks of 16 are loaded, so nothing past n is read; the loop after it takes the
  // rest.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
  }
#endif
  while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
  return i;
}

}  // namespace

// CR LF, a lone CR and a lone LF each become one eol, so "a\r\nb\rc" has two line ends. A last
// line without an end gets none.
std::string normalizeLineEnds(std::string_view s, std::string_view eol) {
  std::string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t e = nextLineEnd(s.data(), i, n);
    out.append(s.data() + i, e - i);
    if (e == n) break;
    out.append(eol);
    i = e + 1;
    if (s[e] == '\r' && i < n && s[i] == '\n') ++i;
  }
  return out;
}

// Takes a single character as eol because the text must not grow; for a two-byte end use
// normalizeLineEnds.
void normalizeLineEndsInPlace(std::string& s, char eol) {
  const std::size_t n = s.size();
  char* d = s.data();
  std::size_t w = 0;  // never past the read position: each line end shrinks or keeps its size
  std::size_t i = 0;
  while (i < n) {
    const std::size_t e = nextLineEnd(d, i, n);
    if (w != i) std::memmove(d + w, d + i, e - i);
    w += e - i;
    if (e == n) break;
    // In "a\r\nb" the write lands on the CR itself. Tested afterwards, it would no longer be a CR,
    // and the LF behind it would count as a second line end.
    const bool cr = d[e] == '\r';  // read before the write below, which may land on it
    d[w++] = eol;
    i = e + 1;
    if (cr && i < n && d[i] == '\n') ++i;
  }
  s.resize(w);
}

// Returns the position counted from 1, with 0 for no match: "cat" in "concat cat" gives 8, as the
// match inside "concat" has a word byte before it. The ends of the text count as word borders.
int findWholeWord(std::string_view text, std::string_view word, bool caseSensitive) {
  auto at = [&](std::size_t p) {
    return caseSensitive ? findBytes(text, word, p) : find(text, word, p);
  };
  // Goes on by one byte, not by the word's length, because a rejected match may overlap a good
  // one.
  for (std::size_t p = at(0); p != npos; p = at(p + 1)) {
    const bool before = p > 0 && isWordByte(static_cast<unsigned char>(text[p - 1]));
    const std::size_t end = p + word.size();
    const bool after = end < text.size() && isWordByte(static_cast<unsigned char>(text[end]));
    if (!before && !after) return static_cast<int>(p) + 1;
    // Only an empty word can be found at the very end, and the scan stops there.
    if (p >= text.size()) break;
  }
  return 0;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Negative, so that callers can test for a bad digit with a simple comparison; 0 is a real
  // value.
  return -1;
}

// Keeps the unreserved characters of RFC 3986 and those in alsoKept, such as "/" for a path. A "%"
// is encoded too unless it is kept, so text already encoded is encoded twice: "%20" becomes
// "%2520".
std::string percentEncoded(std::string_view s, std::string_view alsoKept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  // The bytes must be unsigned: a negative char would give a negative index into kHex. The UTF-8
  // bytes C3 A9 come out as "%C3%A9".
  for (unsigned char c : s) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' ||
                      alsoKept.find(static_cast<char>(c)) != std::string_view::npos;
    if (kept) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace trimora::text
