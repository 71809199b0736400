#include "rerozovar/minify/MaskedText.h"

#include <cstring>

#include "text/Text.h"

namespace trimora::minify {

MaskedText makeMasked(std::string_view code, Role role, std::string_view pageName) {
  Lexed lx = lexCode(code, role, pageName);
  return MaskedText{std::string(code), std::move(lx.mask)};
}

namespace {

bool matchesAt(const MaskedText& t, std::size_t i, std::string_view from, bool ignoreCase) {
  if (i + from.size() > t.s.size()) return false;
  for (std::size_t k = 0; k < from.size(); ++k) {
    if (t.m[i + k] != kCode) return false;
    char a = t.s[i + k], b = from[k];
    if (ignoreCase ? text::lowerAscii(a) != text::lowerAscii(b) : a != b) return false;
  }
  return true;
}

}  // namespace

bool replaceAll(MaskedText& t, std::string_view from, std::string_view to, const MatchGuard& guard,
                bool ignoreCase) {
  if (from.empty() || t.s.size() < from.size()) return false;
  const std::size_t n = t.s.size();
  const char first = from[0];
  const bool firstHasCase = ignoreCase && text::lowerAscii(first) != text::upperAscii(first);
  // The byte looked for is the first of `from` that is no blank or line
  // end (those are everywhere in code) and has no case; a match starts
  // `lead` bytes before it.
  std::size_t lead = 0;
  if (!firstHasCase) {
    for (std::size_t k = 0; k < from.size(); ++k) {
      const char c = from[k];
      if (c == ' ' || c == '\t' || c == CR || c == '\n') continue;
      if (ignoreCase && text::lowerAscii(c) != text::upperAscii(c)) break;
      lead = k;
      break;
    }
  }
  const char anchor = from[lead];
  const std::size_t last = n - from.size();  // the last position a match can start at
  std::string os, om;
  bool changed = false;
  std::size_t i = 0, copied = 0;
  while (i <= last) {
    // Jump to the next byte that can start a match.
    const char* base = t.s.data();
    std::size_t p;
    if (!firstHasCase) {
      const void* hit = std::memchr(base + i + lead, anchor, last + 1 - i);
      if (!hit) break;
      p = static_cast<std::size_t>(static_cast<const char*>(hit) - base) - lead;
    } else {
      p = i;
      while (p < n && text::lowerAscii(base[p]) != text::lowerAscii(first)) ++p;
      if (p >= n) break;
    }
    if (matchesAt(t, p, from, ignoreCase) && (!guard || guard(t, p))) {
      if (!changed) {
        os.reserve(n);
        om.reserve(n);
        changed = true;
      }
      os.append(t.s, copied, p - copied);
      om.append(t.m, copied, p - copied);
      os.append(to);
      om.append(to.size(), kCode);
      i = copied = p + from.size();
    } else {
      i = p + 1;
    }
  }
  if (!changed) return false;
  os.append(t.s, copied, std::string::npos);
  om.append(t.m, copied, std::string::npos);
  t.s = std::move(os);
  t.m = std::move(om);
  return true;
}

namespace {

bool isVisible(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// The first position from `from` on that holds c as code, or the text's size.
std::size_t nextCodeByte(const MaskedText& t, char c, std::size_t from) {
  const std::size_t n = t.s.size();
  const char* base = t.s.data();
  while (from < n) {
    const void* hit = std::memchr(base + from, c, n - from);
    if (!hit) return n;
    const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (t.m[p] == kCode) return p;
    from = p + 1;
  }
  return n;
}

}  // namespace

void passTabs(MaskedText& t, bool allTabs, bool removeSpace) {
  if (!allTabs && !removeSpace) return;
  if (t.s.find('\t') == std::string::npos) return;
  const std::size_t n = t.s.size();
  std::string os, om;
  os.reserve(n);
  om.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (t.s[i] != '\t' || t.m[i] != kCode) {
      const std::size_t from = i;
      i = nextCodeByte(t, '\t', i + 1);
      os.append(t.s, from, i - from);
      om.append(t.m, from, i - from);
      continue;
    }
    std::size_t j = i;
    while (j < n && t.s[j] == '\t' && t.m[j] == kCode) ++j;
    if (!allTabs) {
      os.push_back('\t');
      om.push_back(kCode);
    } else if (i > 0 && j < n && isVisible(t.s[i - 1]) && isVisible(t.s[j])) {
      os.push_back(' ');
      om.push_back(kCode);
    }
    i = j;
  }
  t.s = std::move(os);
  t.m = std::move(om);
}

void passBlankRuns(MaskedText& t, BlankFlavor flavor) {
  const std::size_t n = t.s.size();
  std::string os, om;
  os.reserve(n);
  om.reserve(n);
  auto put = [&](char c, char k) {
    os.push_back(c);
    om.push_back(k);
  };
  std::size_t i = 0;
  while (i < n) {
    if (t.s[i] != ' ' || t.m[i] != kCode) {
      // Everything up to the next code blank goes over as it is.
      const std::size_t from = i;
      i = nextCodeByte(t, ' ', i + 1);
      os.append(t.s, from, i - from);
      om.append(t.m, from, i - from);
      continue;
    }
    std::size_t j = i;
    while (j < n && t.s[j] == ' ' && t.m[j] == kCode) ++j;
    // The neighbours as they now stand in the output (a previous run may have
    // been dropped) and in the input.
    const bool hasPrev = !os.empty() && om.back() == kCode;
    const char prev = hasPrev ? os.back() : '\0';
    const bool hasNext = t.isCode(j);
    const char next = hasNext ? t.s[j] : '\0';
    if (prev == CR && hasPrev) {
      if (next == CR && hasNext) ++j;  // a line of blanks goes with its line break
      i = j;
      continue;
    }
    if (flavor == BlankFlavor::Script) {
      const bool beside = (hasNext && (next == '}' || next == '{' || next == '=')) ||
                          (hasPrev && (prev == '{' || prev == '}' || prev == ';' || prev == '='));
      if (beside) put(' ', kCode);
      else os.append(j - i, ' '), om.append(j - i, kCode);
      i = j;
      continue;
    }
    // Style sheets.
    const bool php = flavor == BlankFlavor::StylePhp;
    if (hasNext && next == '{') {
      if (php) {
        put(' ', kCode);
        // " { ": the brace keeps one blank on each side.
        put('{', kCode);
        if (!(t.isCode(j + 1) && t.s[j + 1] == ' ')) put(' ', kCode);
        i = j + 1;
        continue;
      }
      i = j;
      continue;
    }
    if (hasNext && next == '}') {
      if (php) put(' ', kCode);
      i = j;
      continue;
    }
    if (hasPrev && (prev == '{' || prev == '}')) {
      if (php) put(' ', kCode);
      i = j;
      continue;
    }
    if (hasPrev && (prev == ':' || prev == ';')) {
      i = j;
      continue;
    }
    os.append(j - i, ' ');
    om.append(j - i, kCode);
    i = j;
  }
  t.s = std::move(os);
  t.m = std::move(om);
}

void passJoinBraces(MaskedText& t) {
  for (int k = 8; k >= 2; --k) {
    std::string from = "}", to(k, '}');
    for (int r = 1; r < k; ++r) from += "\r}";
    replaceAll(t, from, to);
  }
}

std::string selectorContext(const MaskedText& t) {
  std::string ctx(t.s.size(), 0);
  char next = 0;
  for (std::size_t i = t.s.size(); i-- > 0;) {
    if (t.m[i] == kCode && (t.s[i] == '{' || t.s[i] == ';' || t.s[i] == '}')) next = t.s[i];
    ctx[i] = next == '{';
  }
  return ctx;
}

bool notBetweenPlusSigns(const MaskedText& t, std::size_t pos, std::size_t blank) {
  // pos: start of the match; blank: offset of the blank inside it.
  const std::size_t b = pos + blank;
  const char before = b > 0 ? t.s[b - 1] : '\0';
  const char after = b + 1 < t.s.size() ? t.s[b + 1] : '\0';
  return !(before == '+' && after == '+');
}

}  // namespace trimora::minify
