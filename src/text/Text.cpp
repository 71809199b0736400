#include "text/Text.h"

#include <algorithm>
#include <cstring>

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
  return s.size() >= suffix.size() && equalsCI(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size()) return npos;
  if (needle.empty()) return from;
  if (needle.size() > hay.size()) return npos;
  const char first = lowerAscii(needle[0]);
  const char firstUpper = upperAscii(needle[0]);
  const std::size_t last = hay.size() - needle.size();
  const bool hasCase = first != firstUpper;
  for (std::size_t i = from; i <= last;) {
    // Jump to the next byte that can start a match.
    const char* base = hay.data() + i;
    const std::size_t span = last - i + 1;
    const void* p1 = std::memchr(base, first, span);
    std::size_t next = p1 ? static_cast<std::size_t>(static_cast<const char*>(p1) - hay.data()) : npos;
    if (hasCase) {
      const void* p2 = std::memchr(base, firstUpper, p1 ? next - i : span);
      if (p2) next = static_cast<std::size_t>(static_cast<const char*>(p2) - hay.data());
    }
    if (next == npos) return npos;
    std::size_t k = 1;
    while (k < needle.size() && lowerAscii(hay[next + k]) == lowerAscii(needle[k])) ++k;
    if (k == needle.size()) return next;
    i = next + 1;
  }
  return npos;
}

std::size_t findBytes(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size()) return npos;
  return hay.find(needle, from);
}

std::size_t rfind(std::string_view hay, std::string_view needle, std::size_t before) {
  if (needle.size() > hay.size()) return npos;
  std::size_t i = std::min(before, hay.size() - needle.size());
  for (;;) {
    if (equalsCI(hay.substr(i, needle.size()), needle)) return i;
    if (i == 0) return npos;
    --i;
  }
}

bool contains(std::string_view hay, std::string_view needle) { return find(hay, needle) != npos; }
bool containsBytes(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != npos;
}

namespace {

template <typename Finder>
std::size_t countWith(std::string_view hay, std::string_view needle, Finder f) {
  if (needle.empty()) return 0;
  std::size_t n = 0;
  for (std::size_t p = f(hay, needle, 0); p != npos; p = f(hay, needle, p + needle.size())) ++n;
  return n;
}

template <typename Finder>
std::string replaceWith(std::string_view s, std::string_view from, std::string_view to, bool all,
                        Finder f) {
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
  if (pos == 0) return std::string(s);
  out.append(s.substr(pos));
  return out;
}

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

std::size_t countFields(std::string_view s, std::string_view sep) {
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

std::string normalizeLineEnds(std::string_view s, std::string_view eol) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.append(eol);
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out.append(eol);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

int findWholeWord(std::string_view text, std::string_view word, bool caseSensitive) {
  auto at = [&](std::size_t p) {
    return caseSensitive ? findBytes(text, word, p) : find(text, word, p);
  };
  for (std::size_t p = at(0); p != npos; p = at(p + 1)) {
    const bool before = p > 0 && isWordByte(static_cast<unsigned char>(text[p - 1]));
    const std::size_t end = p + word.size();
    const bool after = end < text.size() && isWordByte(static_cast<unsigned char>(text[end]));
    if (!before && !after) return static_cast<int>(p) + 1;
    if (p >= text.size()) break;
  }
  return 0;
}

}  // namespace trimora::text
