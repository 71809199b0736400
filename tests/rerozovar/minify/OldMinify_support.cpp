// The code minifiers as they were before the single-pass work: kept only so
// that MinifySameAsBefore_test.cpp can compare the minifiers with them.
#include "rerozovar/minify/OldMinify.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "app/FileKinds.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/minify/LexerCore.h"
#include "rerozovar/minify/MinifySupport.h"
#include "text/Text.h"

namespace trimora::oldminify {

using minify::Comment;
using minify::kCode;
using minify::kComment;
using minify::kInert;
using minify::kString;
using minify::Lang;
using minify::Lexed;
using minify::markerLengthAt;
using minify::MinifyOptions;
using minify::phpLike;
using minify::otherDoubleSlash;
using minify::Role;
using minify::kSlashTokenUrl;

inline constexpr char CR = '\r';

// Text and its mask, one mask byte per text byte. Each pass must edit both in step, because a
// match is accepted by looking up m at the same offsets as s; a mask one byte off would open
// strings to editing.
struct MaskedText {
  std::string s;
  std::string m;
  // Checks the range first, so callers may ask about the byte past a run or past a match without
  // testing for the end themselves.
  bool isCode(std::size_t i) const { return i < s.size() && m[i] == kCode; }
  bool codeAt(std::size_t i, char c) const { return isCode(i) && s[i] == c; }
};
using MatchGuard = std::function<bool(const MaskedText&, std::size_t)>;
// Script keeps one blank beside braces and "=", Style drops blanks beside braces, StylePhp keeps
// one there. See passBlankRuns for the exact cases.
enum class BlankFlavor { Script, Style, StylePhp };
Lexed oldLexCode(std::string_view s, Role role, std::string_view pageName);
bool replaceAll(MaskedText& t, std::string_view from, std::string_view to,
                const MatchGuard& guard = {}, bool ignoreCase = false);


// ---- lexer entry
namespace {

using minify::lex::isLineEnd;
using minify::lex::Lexer;

using FileKinds::nameHas;

// How one block is to be lexed: its language, and whether that language sits in regions between
// opener and closer with other text around them. With regions false the whole block is in lang and
// the two marks are empty.
struct Plan {
  Plan(Lang l = Lang::JS, bool r = false, std::string_view o = {}, std::string_view c = {})
      : lang(l), regions(r), opener(o), closer(c) {}
  Lang lang;
  bool regions;  // markup around <? ?> or <% %>
  std::string_view opener, closer;
};

// The page name outranks the role: a ".css" page is lexed as CSS even when Role::Server is passed.
// The role decides when no known ending is found, and roles other than Style and Server, such as
// Role::Any, fall back to JS.
Plan planForPage(std::string_view text, Role role, std::string_view pageName) {
  auto asp = [&] {
    Plan p{text::contains(text, "jscript") || text::contains(text, "javascript") ? Lang::JS
                                                                                 : Lang::VBS,
           true, "<%", "%>"};
    return p;
  };
  if (nameHas(pageName, ".css")) return {Lang::CSS};
  if (nameHas(pageName, ".vbs")) return {Lang::VBS};
  if (nameHas(pageName, ".js")) return {Lang::JS};
  if (nameHas(pageName, ".php") || nameHas(pageName, ".las")) return {Lang::PHP, true, "<?", "?>"};
  if (nameHas(pageName, ".asp")) return asp();
  switch (role) {
    case Role::Style: return {Lang::CSS};
    case Role::Server: return {Lang::PHP, true, "<?", "?>"};
    default: return {Lang::JS};
  }
}

}  // namespace

// Builds the mask that decides what the passes may touch. The text is cut at the store markers and
// each block is lexed on its own, so a block the lexer cannot finish is frozen without affecting
// its neighbours.
Lexed oldLexCode(std::string_view s, Role role, std::string_view pageName) {
  Lexed out;
  out.mask.assign(s.size(), kCode);
  Lexer lx(s, out);
  const Plan pagePlan = planForPage(s, role, pageName);
  const bool aspJs = text::contains(s, "jscript") || text::contains(s, "javascript");

  std::size_t a = 0;
  // The test is <= so that empty text, or an empty block after a marker at the very end, still
  // takes one round; the break at b >= s.size() ends the loop.
  while (a <= s.size()) {
    // The block runs up to the next store marker.
    std::size_t b = a, mlen = 0;
    for (;;) {
      b = s.find("<^7@q3", b);
      if (b == std::string_view::npos) {
        b = s.size();
        break;
      }
      // A lead without a full marker behind it has length 0 and is ordinary text; the search goes
      // on one byte further.
      if ((mlen = markerLengthAt(s, b)) != 0) break;
      ++b;
    }

    // A block may begin with the rest of its start tag: that head decides
    // the language and is left alone.
    Plan plan = pagePlan;
    std::size_t start = a;
    if (a < b && (s[a] == '?' || s[a] == '%')) {
      // These plans have regions off: the block already starts inside the server tag, so there is
      // no opener to look for and the whole rest is code.
      plan = s[a] == '?' ? Plan{Lang::PHP} : Plan{aspJs ? Lang::JS : Lang::VBS};
      start = a + 1;
      // One \x06 or \x05 byte directly after the sign belongs to the head and is frozen with it.
      if (start < b && (s[start] == '\x06' || s[start] == '\x05')) ++start;
    } else if (a < b && std::isalpha(static_cast<unsigned char>(s[a]))) {
      std::size_t j = a;
      while (j < b && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      std::string tag = text::toLowerAscii(s.substr(a, j - a));
      if (tag == "script" || tag == "style" || tag == "cfscript" || tag == "server" ||
          tag == "applet") {
        std::size_t gt = j;
        while (gt < b && s[gt] != '>' && !isLineEnd(s[gt])) ++gt;
        // The head counts only if its ">" comes before the line ends. Otherwise start stays at a
        // and the page's plan applies, so code that merely begins with a word like "style" is not
        // taken for a tag.
        if (gt < b && s[gt] == '>') {
          std::string_view head = s.substr(a, gt + 1 - a);
          if (tag == "style") plan = {Lang::CSS};
          else if (tag == "applet") plan = {Lang::PHP};
          else if (text::contains(head, "vbscript")) plan = {Lang::VBS};
          else if (text::contains(head, "\"php\"")) plan = {Lang::PHP};
          else plan = {Lang::JS};
          start = gt + 1;
        }
      }
    }

    // The comment count before this block, so that a failed block can take back the comments it
    // had already added.
    std::size_t keep = out.comments.size();
    lx.fill(a, start, kInert);
    if (plan.regions && text::containsBytes(s.substr(start, b - start), plan.opener))
      lx.regions(plan.lang, start, b, plan.opener, plan.closer);
    else
      lx.lang(plan.lang, start, b, {});
    if (!lx.ok()) {
      // Could not read this block safely: leave every byte of it alone.
      lx.fill(a, b, kInert);
      out.comments.resize(keep);
      lx.reset();
    }

    if (b >= s.size()) break;
    // An inert marker cannot be part of a match, so no replacement reaches from one block into the
    // next.
    lx.fill(b, b + mlen, kInert);
    a = b + mlen;
  }
  return out;
}


// ---- masked passes





MaskedText makeMasked(std::string_view code, Role role, std::string_view pageName) {
  // The passes need just the mask; the comment list is dropped here. RemoveScriptComments calls
  // oldLexCode itself because it needs that list.
  Lexed lx = oldLexCode(code, role, pageName);
  return MaskedText{std::string(code), std::move(lx.mask)};
}

namespace {

// Every byte of the match must be code, so one that touches a string, a comment or an inert byte
// is refused as a whole.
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

// Replaces matches from left to right in one sweep and does not look at its own output again:
// "\r\r" to "\r" turns four breaks into two, not one. Callers that need more repeat the call. The
// guard gets offsets into the text as it was before this call, since t changes at the very end.
// Returns whether anything was replaced; an empty pattern replaces nothing.
bool replaceAll(MaskedText& t, std::string_view from, std::string_view to, const MatchGuard& guard,
                bool ignoreCase) {
  if (from.empty() || t.s.size() < from.size()) return false;
  const std::size_t n = t.s.size();
  const char first = from[0];
  // memchr finds one exact byte, so it can be used unless case is ignored and the first byte is a
  // letter.
  const bool firstHasCase = ignoreCase && text::lowerAscii(first) != text::upperAscii(first);
  std::string os, om;
  bool changed = false;
  std::size_t i = 0, copied = 0;
  while (i < n) {
    // Jump to the next byte that can start a match.
    const char* base = t.s.data();
    std::size_t p;
    if (!firstHasCase) {
      const void* hit = std::memchr(base + i, first, n - i);
      if (!hit) break;
      p = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    } else {
      p = i;
      while (p < n && text::lowerAscii(base[p]) != text::lowerAscii(first)) ++p;
      if (p >= n) break;
    }
    if (matchesAt(t, p, from, ignoreCase) && (!guard || guard(t, p))) {
      // The buffers are set up at the first accepted match, so a pattern that does not occur costs
      // a search and no copy.
      if (!changed) {
        os.reserve(n);
        om.reserve(n);
        changed = true;
      }
      os.append(t.s, copied, p - copied);
      om.append(t.m, copied, p - copied);
      os.append(to);
      // Inserted text counts as code, so later passes can match across it.
      om.append(to.size(), kCode);
      // Both move past the match: the next one may not overlap it, and the bytes in between are
      // copied when needed.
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

}  // namespace

// With allTabs a run of code tabs becomes one blank between two visible bytes and vanishes
// elsewhere: "a\t{" gives "a {", while a tab at a line start goes. With removeSpace alone each run
// shrinks to one tab. It runs before passBlankRuns, which then treats the new blanks like the
// others.
void passTabs(MaskedText& t, bool allTabs, bool removeSpace) {
  if (!allTabs && !removeSpace) return;
  if (t.s.find('\t') == std::string::npos) return;
  const std::size_t n = t.s.size();
  std::string os, om;
  os.reserve(n);
  om.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (t.s[i] != '\t' || t.m[i] != kCode) {
      os.push_back(t.s[i]);
      om.push_back(t.m[i]);
      ++i;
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

// Rewrites each run of code blanks according to the bytes on both sides. Runs with no special
// neighbour keep their full length, so "x   y" is unchanged in every flavour.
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
      put(t.s[i], t.m[i]);
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && t.s[j] == ' ' && t.m[j] == kCode) ++j;
    // The neighbours as they now stand in the output (a previous run may have
    // been dropped) and in the input.
    const bool hasPrev = !os.empty() && om.back() == kCode;
    // '\0' stands for no code neighbour. The flags are tested along with the value, so a string or
    // comment byte beside the run does not count as a brace or a line break.
    const char prev = hasPrev ? os.back() : '\0';
    const bool hasNext = t.isCode(j);
    const char next = hasNext ? t.s[j] : '\0';
    // Indentation after a line break goes. If the run also ends at a line break, ++j drops that
    // one as well: "\r  \r" becomes "\r".
    if (prev == CR && hasPrev) {
      if (next == CR && hasNext) ++j;  // a line of blanks goes with its line break
      i = j;
      continue;
    }
    if (flavor == BlankFlavor::Script) {
      // One blank is left for the later replacements, which take off a single blank per call: "a
      // = b" becomes "a = b" here and "a=b" through " =" and "= " in OptimizeScript.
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
        // If a blank already follows the brace, nothing is added: the next round finds that run
        // with "{" before it and reduces it to one. So "a  {x" and "a {  x" both become "a { x".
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
    // A blank after ":" or ";" goes in both style flavours, also on PHP pages.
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

// Goes from the longest chain down. Starting with pairs would turn "}\r}\r}" into "}}\r}", which
// the pattern for three no longer matches. A chain of nine loses seven breaks at k = 8 and the
// last one at k = 2.
void passJoinBraces(MaskedText& t) {
  for (int k = 8; k >= 2; --k) {
    std::string from = "}", to(k, '}');
    for (int r = 1; r < k; ++r) from += "\r}";
    replaceAll(t, from, to);
  }
}

// Marks each byte whose next "{", ";" or "}" of code, itself included, is "{". In "a :b{c:d}" the
// bytes up to and including "{" get 1, and "c:d}" gets 0. Text after the last such byte gets 0.
// The scan runs backwards so that one sweep is enough. The result is indexed by offset and must be
// built again after any replacement.
std::string selectorContext(const MaskedText& t) {
  std::string ctx(t.s.size(), 0);
  char next = 0;
  for (std::size_t i = t.s.size(); i-- > 0;) {
    if (t.m[i] == kCode && (t.s[i] == '{' || t.s[i] == ';' || t.s[i] == '}')) next = t.s[i];
    ctx[i] = next == '{';
  }
  return ctx;
}

// Refuses to remove a blank that parts two plus signs: "a+ +b" would turn into "a++b", which means
// something else. At either end of the text the missing neighbour is '\0', and the removal is
// allowed.
bool notBetweenPlusSigns(const MaskedText& t, std::size_t pos, std::size_t blank) {
  // pos: start of the match; blank: offset of the blank inside it.
  const std::size_t b = pos + blank;
  const char before = b > 0 ? t.s[b - 1] : '\0';
  const char after = b + 1 < t.s.size() ? t.s[b + 1] : '\0';
  return !(before == '+' && after == '+');
}



// ---- OptimizeCSS.cpp


namespace css_ {



namespace {

// Bytes from 0x80 up count as name bytes because they belong to non-ASCII characters, and a
// backslash because it starts an escape.
bool isCssNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '\\' || c >= 0x80;
}

// Both bytes must have the same case, so "Cc" is no pair and "#Cc3300" stays long.
bool shortPair(char a, char b) {
  if (a != b) return false;
  switch (a) {
    case '0': case '3': case '6': case '9': case 'c': case 'f': case 'C': case 'F': return true;
    default: return false;
  }
}

// "#" + six bytes + terminator, where the six bytes are three pairs of the
// same web-safe digit, becomes "#" + three bytes + terminator. A "#" glued
// to a name ("a#f00;" is not a colour) is left alone.
void passShortColours(MaskedText& t, char terminator) {
  const std::size_t n = t.s.size();
  std::string os, om;
  os.reserve(n);
  om.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const char c = t.s[i];
    // The range test comes before the look at the terminator: i + 7 is its offset. The same pass
    // is run once for ";" and once for "}".
    if (c == '#' && t.m[i] == kCode && i + 7 < n && t.s[i + 7] == terminator &&
        (i == 0 || !isCssNameByte(t.s[i - 1]))) {
      bool ok = true;
      for (std::size_t k = i; k <= i + 7 && ok; ++k) ok = t.m[k] == kCode;
      for (std::size_t k = i + 1; k <= i + 6 && ok; ++k) ok = t.s[k] != terminator;
      ok = ok && shortPair(t.s[i + 1], t.s[i + 2]) && shortPair(t.s[i + 3], t.s[i + 4]) &&
           shortPair(t.s[i + 5], t.s[i + 6]);
      if (ok) {
        os += '#';
        os += t.s[i + 1];
        os += t.s[i + 3];
        os += t.s[i + 5];
        os += terminator;
        // "#", three digits and the terminator make five bytes for the eight consumed.
        om.append(5, kCode);
        i += 8;
        continue;
      }
    }
    os.push_back(c);
    om.push_back(t.m[i]);
    ++i;
  }
  t.s = std::move(os);
  t.m = std::move(om);
}

}  // namespace

// Lays out a style sheet by running fixed replacements over the masked text. The order counts:
// tabs become blanks before blanks are cut, blanks go before colours are read so that "#ff0000 ;"
// ends directly at its ";", and the last semicolon of a rule goes at the end.
std::string OptimizeCSS(std::string_view code, std::string_view pageName,
                        const Settings& settings) {
  const MinifyOptions o(settings);
  MaskedText t = makeMasked(code, Role::Style, pageName);

  passTabs(t, o.allTabs, o.removeSpace);
  if (o.removeSpace)
    passBlankRuns(t, phpLike(t.s, pageName) ? BlankFlavor::StylePhp : BlankFlavor::Style);
  replaceAll(t, "\r ", "\r");

  // On ".php" pages the single blanks that StylePhp left around the braces stay.
  if (!nameHas(pageName, ".php")) {
    replaceAll(t, " }", "}");
    replaceAll(t, " {", "{");
    replaceAll(t, "} ", "}");
    replaceAll(t, "{ ", "{");
  }

  if (o.fullReturns) {
    replaceAll(t, ";\r}", ";}");
    replaceAll(t, "; \r}", ";}");
    replaceAll(t, "\r{\r", "{\r");
    // Comes before "{\r", which takes off one break: "{\r\r" is first cut to "{\r" and then to
    // "{".
    replaceAll(t, "\r\r", "\r");
    replaceAll(t, "{\r", "{");
    passJoinBraces(t);
  }

  // In a selector a blank before ":" is a descendant combinator ("div :hover"
  // is not "div:hover"), and outside selectors a blank beside "+" may part
  // two values: both stay there.
  std::string ctx;
  // Offsets beyond the map count as declaration, so an empty map would hold nothing back. That is
  // why ctx has to be filled before a guard that uses it runs.
  auto inDeclaration = [&ctx](std::size_t p) { return p >= ctx.size() || !ctx[p]; };
  auto plusBefore = [&](const MaskedText& x, std::size_t p) {
    return !inDeclaration(p) && notBetweenPlusSigns(x, p, 0);
  };
  // Blank offset 1, since the blank is the second byte of "+ "; plusBefore passes 0 for " +".
  auto plusAfter = [&](const MaskedText& x, std::size_t p) {
    return !inDeclaration(p) && notBetweenPlusSigns(x, p, 1);
  };
  replaceAll(t, "= ", "=");
  replaceAll(t, " =", "=");
  ctx = selectorContext(t);
  replaceAll(t, " +", "+", plusBefore);
  // The replacement above may have shortened the text, so the old offsets no longer fit.
  ctx = selectorContext(t);
  replaceAll(t, "+ ", "+", plusAfter);
  replaceAll(t, " ]", "]");
  replaceAll(t, "[ ", "[");
  replaceAll(t, " ,", ",");
  replaceAll(t, " ;", ";");
  replaceAll(t, "; ", ";");
  replaceAll(t, ": ", ":");
  replaceAll(t, ", ", ",");
  // Built anew once more, as the replacements since the last map have moved the bytes that follow
  // them.
  ctx = selectorContext(t);
  replaceAll(t, " :", ":", [&](const MaskedText&, std::size_t p) { return inDeclaration(p); });

  replaceAll(t, "\r\r", "\r");

  // The same test as in passShortColours, for a "#f00" that was already short in the input.
  auto notGlued = [](const MaskedText& x, std::size_t p) {
    return p == 0 || !isCssNameByte(x.s[p - 1]);
  };
  passShortColours(t, ';');
  // Follows the shortening, so that "#FF0000;" becomes "#F00;" and then "red;". Case is ignored
  // because the digits keep the case they were written in.
  replaceAll(t, "#f00;", "red;", notGlued, true);
  passShortColours(t, '}');
  replaceAll(t, "#f00}", "red}", notGlued, true);

  if (o.fullReturns) {
    replaceAll(t, ";\r", ";");
    if (!phpLike(t.s, pageName)) {
      replaceAll(t, "\r{", "{");
      replaceAll(t, "}\r", "}");
      // Runs last, when the break between ";" and "}" is already gone. PHP-like pages keep the
      // semicolon.
      replaceAll(t, ";}", "}");
    }
  }
  // t.s is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(t.s);
}

}  // namespace css_

// ---- OptimizeScript.cpp


namespace script_ {



// Same scheme as OptimizeCSS, but more careful: line breaks are joined after ";", "{" and between
// braces, not after other code, because a break may end a statement written without a semicolon.
std::string OptimizeScript(std::string_view code, std::string_view pageName,
                           const Settings& settings) {
  const MinifyOptions o(settings);
  // A "-->" only closes an HTML comment at the start of a line.
  auto notBeforeHtmlCloser = [](const MaskedText& x, std::size_t p) {
    // Both guarded patterns are two bytes long, so p + 2 is the byte after the match. At the end
    // of the text it equals the size, which compare accepts.
    return x.s.compare(p + 2, 3, "-->") != 0;
  };
  MaskedText t = makeMasked(code, Role::Script, pageName);

  passTabs(t, o.allTabs, o.removeSpace);
  if (o.removeSpace) passBlankRuns(t, BlankFlavor::Script);
  replaceAll(t, "\r ", "\r");

  if (!phpLike(t.s, pageName)) {
    replaceAll(t, " }", "}");
    replaceAll(t, " {", "{");
    replaceAll(t, "{ ", "{");
  }

  // Joining lines is held back while a comment without a blank after its
  // slashes (or a double slash in a literal) is present: the text is then
  // not understood well enough to join anything.
  if (o.fullReturns && !otherDoubleSlash(t.s)) {
    if (!phpLike(t.s, pageName)) {
      replaceAll(t, ";\r}", ";}");
      replaceAll(t, "; \r}", ";}");
    }
    replaceAll(t, "{\r", "{", notBeforeHtmlCloser);
  }

  if (o.fullReturns) {
    replaceAll(t, "\r\r", "\r");
    passJoinBraces(t);
  }

  replaceAll(t, "} }", "}}");
  // The second call is needed because matches do not overlap: "} } }" becomes "}} }" in the first
  // and "}}}" in the second.
  replaceAll(t, "} }", "}}");

  if (!phpLike(t.s, pageName) && !nameHas(pageName, ".csp")) {
    // Without the guards "a + +b" would end as "a++b".
    auto plusBefore = [](const MaskedText& x, std::size_t p) { return notBetweenPlusSigns(x, p, 0); };
    auto plusAfter = [](const MaskedText& x, std::size_t p) { return notBetweenPlusSigns(x, p, 1); };
    replaceAll(t, "= ", "=");
    replaceAll(t, " =", "=");
    replaceAll(t, " +", "+", plusBefore);
    replaceAll(t, "+ ", "+", plusAfter);
    replaceAll(t, " ;", ";");
    replaceAll(t, " }", "}");
    replaceAll(t, " ,", ",");
    replaceAll(t, ": '", ":'");
    replaceAll(t, "; ", ";");
    // Needs a blank on both sides; "a|| b" is left as it is.
    replaceAll(t, " || ", "||");
  }

  replaceAll(t, "\r\r", "\r");
  if (t.s.size() >= 2 && t.s[0] == CR && t.s[1] == CR && t.isCode(0) && t.isCode(1)) {
    t.s.erase(0, 2);
    // The mask is cut along with the text, since more replacements follow and read both.
    t.m.erase(0, 2);
  }

  // Text that mentions "google_" or "counter" keeps its remaining line breaks after semicolons.
  if (!text::contains(t.s, "google_") && !text::contains(t.s, "counter") && o.fullReturns &&
      !otherDoubleSlash(t.s)) {
    if (!phpLike(t.s, pageName)) {
      replaceAll(t, ";\r", ";", notBeforeHtmlCloser);
      // Puts "-->" back at the start of a line, where it closes the HTML comment, if it stood
      // directly after a semicolon.
      replaceAll(t, ";-->", ";\r-->");
    } else if (!text::contains(t.s, "javascript")) {
      // Here two blanks after a semicolon become a line break: "a;  b" turns into "a;\rb".
      replaceAll(t, ";  ", ";\r");
    }
  }
  return std::move(t.s);
}

}  // namespace script_

// ---- RemoveScriptComments.cpp


namespace comments_ {



namespace {

// A line feed does not count, so a comment directly after one is treated as if it followed code.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == CR; }

constexpr std::string_view kMarkerLead = "<^7@q3";

// Comments that name a server block end, an HTML comment end or a
// copyright stay.
bool holdsKeepWord(std::string_view c) {
  return text::containsBytes(c, "?>") || text::containsBytes(c, "%>") ||
         text::containsBytes(c, "->") || text::containsBytes(c, kMarkerLead) ||
         text::contains(c, "Copyright");
}

struct Rules {
  bool lines, doctype, asp, php, blocks;
};

// Walks the lexer's comments in text order, copies the code between them with its mask and decides
// for each comment by kind. The comments must be sorted and must not overlap, or the lengths given
// to copy() would wrap around.
class Remover {
 public:
  Remover(const std::string& s, const Lexed& lx, Rules r) : s_(s), lx_(lx), r_(r) {
    out_.s.reserve(s.size());
    out_.m.reserve(s.size());
  }

  // Good for one call, since the collected text is moved out at the end.
  MaskedText run() {
    std::size_t copied = 0;
    for (const Comment& c : lx_.comments) {
      copy(copied, c.begin);
      copied = c.end;
      std::string_view body(s_.data() + c.begin, c.end - c.begin);
      const char before = c.begin > 0 ? s_[c.begin - 1] : '\0';
      const bool afterWhite = c.begin > 0 && isWhite(before);
      const bool endsAtCr = c.end < s_.size() && s_[c.end] == CR;
      switch (c.kind) {
        case Comment::Slash: slash(body, afterWhite, endsAtCr); break;
        // Goes on ASP pages if it stands after a tab or a line break and runs up to one. After a
        // blank or other code it stays.
        case Comment::Quote:
          if (r_.lines && r_.asp && endsAtCr && (before == '\t' || before == CR) &&
              !holdsKeepWord(body))
            break;  // deleted; its line break stays
          keep(body);
          break;
        case Comment::Hash: hash(body, before, afterWhite, endsAtCr); break;
        case Comment::Block: block(body, afterWhite || c.begin == 0); break;
        case Comment::Html: keep(body); break;
      }
    }
    copy(copied, s_.size());
    return std::move(out_);
  }

 private:
  void copy(std::size_t a, std::size_t b) {
    out_.s.append(s_, a, b - a);
    out_.m.append(lx_.mask, a, b - a);
  }
  // The mask is built from the length of the body, which slash() and hash() may have changed.
  // Marked as comment, the bytes are out of reach of the replacements that follow.
  void keep(std::string_view body) {
    out_.s.append(body);
    out_.m.append(body.size(), kComment);
  }

  // Deletes a comment by returning without keep(). For example "//foo" after a blank becomes "//
  // foo" and goes if a line break follows; "//-->" gets no blank and stays.
  void slash(std::string_view body, bool afterWhite, bool endsAtCr) {
    if (!r_.lines) return keep(body);
    // A tab after the slashes counts as the blank of "// ", and a comment
    // written without a blank after its slashes gets one, so that the next
    // rule sees it.
    std::string c(body);
    if (c.compare(0, 3, "//\t") == 0) c[2] = ' ';
    if (!r_.doctype && afterWhite && c.compare(0, 3, "//-") != 0) c.insert(2, 1, ' ');
    if (c.compare(0, 3, "// ") == 0 && endsAtCr) {
      // The line break of an "Apple Inc" comment stays too: code written
      // without semicolons depends on it.
      if (text::contains(c, "Apple Inc") && !text::containsBytes(c, kMarkerLead)) return;
      if (afterWhite && !holdsKeepWord(c)) return;
    }
    while (text::containsBytes(c, "////")) c = text::replaceAllBytes(c, "////", "//");
    keep(c);
  }

  // "#" starts a comment in PHP, so on other pages it is kept as it is. A comment with a brace
  // stays too.
  void hash(std::string_view body, char before, bool afterWhite, bool endsAtCr) {
    if (!r_.lines || !r_.php) return keep(body);
    std::string c(body);
    if (c.compare(0, 2, "#\t") == 0) c[1] = ' ';  // the blank of "# "
    for (int k = 0; k < 10; ++k)
      if (text::containsBytes(c, "####")) c = text::replaceAllBytes(c, "###", "##");
    if (c.compare(0, 2, "# ") == 0 && endsAtCr && afterWhite && c.find('{') == std::string::npos &&
        c.find('}') == std::string::npos && !text::containsBytes(c, "?>") &&
        !text::containsBytes(c, "%>") && !text::containsBytes(c, kMarkerLead) &&
        !text::contains(c, "Copyright"))
      return;
    if (endsAtCr) {
      // A bare "#" on its own line, and "##" or "###" at a line end, go.
      if (c == "#" && (before == CR || before == '\t')) {
        // The tab has already been copied to the output, so it is taken off again, from text and
        // mask alike.
        if (before == '\t') out_.s.pop_back(), out_.m.pop_back();
        return;
      }
      if (c.size() >= 3 && c.compare(c.size() - 3, 3, "###") == 0) c.resize(c.size() - 3);
      else if (c.size() >= 2 && c.compare(c.size() - 2, 2, "##") == 0) c.resize(c.size() - 2);
    }
    keep(c);
  }

  void block(std::string_view body, bool afterWhite) {
    const char after = body.size() > 2 ? body[2] : '\0';
    if (r_.blocks && afterWhite &&
        (after == ' ' || after == CR || after == '\t' || after == '*' || after == '=') &&
        !text::containsBytes(body, kMarkerLead)) {
      // A comment that held a line break may have ended a statement: one
      // line break stays in its place.
      if (body.find(CR) != std::string_view::npos) {
        out_.s.push_back(CR);
        // Marked as code so that the replacements after run() can merge it with the breaks around
        // it.
        out_.m.push_back(kCode);
      }
      return;
    }
    keep(body);
  }

  // Text and lexer result belong to the caller and must outlive the remover.
  const std::string& s_;
  const Lexed& lx_;
  Rules r_;
  MaskedText out_;
};

}  // namespace

// Lexes the text, lets Remover drop comments and then closes the empty lines they leave. With both
// switches off the text is returned untouched.
std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& settings) {
  const bool lines = settings.getBool("RemoveCommentsJS");
  const bool blocks = settings.getBool("RemoveBlockCommentsJS");
  if (!lines && !blocks) return std::string(code);

  std::string s(code);
  // Line comments are deleted only if a line break follows, so one at the very end of the text
  // needs this extra break to go as well.
  if (!text::containsBytes(s, "xml ")) s.push_back(CR);

  Rules r;
  r.lines = lines;
  r.doctype = text::containsBytes(s, "!DOCTYPE");
  r.asp = nameHas(pageName, ".asp");
  r.php = nameHas(pageName, ".php") ||
          (text::contains(s, "?php") && text::contains(s, "\"php\">"));
  r.blocks = (blocks && !nameHas(pageName, ".css") && !text::contains(s, "text/css")) ||
             settings.getBool("RemoveCSScomments");

  Lexed lx = oldLexCode(s, Role::Any, pageName);
  // The line end put on above is ours; after a block left alone it goes again.
  if (s.size() > code.size()) {
    if (!code.empty() && lx.mask[code.size() - 1] == kInert) {
      s.pop_back();
      lx.mask.pop_back();
    } else {
      // Set to code whatever the lexer made of it, so the replacements below can merge it with a
      // break before it.
      lx.mask.back() = kCode;
    }
  }
  MaskedText t = Remover(s, lx, r).run();

  // Triples go first so that longer runs shrink further: four breaks become two here and one in
  // the next call, where pairs alone would leave two.
  replaceAll(t, "\r\r\r", "\r");
  replaceAll(t, "\r\r", "\r");
  replaceAll(t, "\r \r", "\r");
  if (t.s.size() >= 2 && t.s[0] == CR && t.s[1] == CR && t.isCode(0) && t.isCode(1))
    t.s.erase(0, 2);
  return std::move(t.s);
}

}  // namespace comments_

// ---- OptimizePHP.cpp


namespace php_ {



namespace {

bool isPhpIdent(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

// A word that opens a statement whose strings may lose their \t and \n escapes, with the two ways
// in which the statement's range can differ.
struct Keyword {
  std::string_view word;
  bool implode;       // segment: through the first "$" and 69 bytes after it
  bool skipPhpQuote;  // "$output": a segment holding "?php'" is left alone
};

// Each entry gets a pass of its own over the result of the one before it.
constexpr Keyword kKeywords[] = {
    {"implode", true, false}, {"echo", false, false},  {"$output", false, true},
    {"$for", false, false},   {"$ma", false, false},   {"$first", false, false},
    {"$gen", false, false},
};

// The keyword as a whole word of code at i: "$ma" is not "$match", "echo"
// is not "$echo" or "->echo".
bool keywordAt(const MaskedText& t, std::size_t i, std::string_view w) {
  if (t.s.compare(i, w.size(), w) != 0) return false;
  for (std::size_t k = 0; k < w.size(); ++k)
    if (t.m[i + k] != kCode) return false;
  std::size_t e = i + w.size();
  if (e < t.s.size() && isPhpIdent(t.s[e])) return false;
  if (i > 0) {
    unsigned char b = t.s[i - 1];
    // ">" blocks the word only after "-", as in "->echo"; after a closing "?>" the word still
    // counts.
    if (isPhpIdent(b) || b == '$' || b == ':' || (b == '>' && i >= 2 && t.s[i - 2] == '-'))
      return false;
  }
  return true;
}

// Removes the \t and \n escapes that the options name from the string
// literals of s[a, e) (an escaped backslash is not the start of one), and
// for implode squeezes its first ", $".
void editSegment(const MaskedText& t, std::size_t a, std::size_t e, const MinifyOptions& o,
                 bool implode, std::string& os, std::string& om) {
  bool squeezed = false;
  for (std::size_t k = a; k < e;) {
    const char c = t.s[k];
    // Takes the backslash and its next byte as one unit: in "\\\\n" (two backslashes and an n) the
    // two backslashes are copied together and the n is plain text. The unit has to lie inside the
    // segment.
    if (t.m[k] == kString && c == '\\' && k + 1 < e && t.m[k + 1] == kString) {
      const char n = t.s[k + 1];
      if (!((n == 't' && o.alsoT) || (n == 'n' && o.alsoN))) {
        os.append(t.s, k, 2);
        om.append(t.m, k, 2);
      }
      k += 2;
      continue;
    }
    if (implode && !squeezed && c == ',' && t.s.compare(k, 3, ", $") == 0 && t.isCode(k + 1) &&
        t.isCode(k + 2)) {
      os += ",$";
      om.append(2, kCode);
      squeezed = true;
      k += 3;
      continue;
    }
    os.push_back(c);
    om.push_back(t.m[k]);
    ++k;
  }
}

// Finds each keyword, works out how far its statement reaches and sends that range through
// editSegment; the rest is copied as it is. Nothing is allocated until a segment qualifies.
void keywordPass(MaskedText& t, const Keyword& kw, const MinifyOptions& o) {
  const std::size_t n = t.s.size();
  std::string os, om;
  std::size_t copied = 0;
  bool changed = false;
  // The statement's end (first ";" of code, or the end of its block) and the
  // first "$" of code, each searched forward only, so the pass stays linear
  // however many keywords lack a terminator.
  std::size_t stop = 0, dollar = 0;
  bool haveStop = false, haveDollar = false;
  for (std::size_t i = t.s.find(kw.word); i != std::string::npos && i < n;
       i = t.s.find(kw.word, i + 1)) {
    // A keyword inside the segment just handled is passed over, since its bytes are already in the
    // output.
    if (i < copied || !keywordAt(t, i, kw.word)) continue;
    const std::size_t from = i + kw.word.size();
    // An end found for an earlier keyword still holds if it lies behind this one, so it is
    // searched again only when passed.
    if (!haveStop || stop < from) {
      stop = from;
      while (stop < n && t.m[stop] != kInert && !(t.m[stop] == kCode && t.s[stop] == ';')) ++stop;
      haveStop = true;
    }
    // False if the search ran into an inert byte or the end of the text; there is no semicolon to
    // include then.
    const bool terminated = stop < n && t.m[stop] == kCode;
    std::size_t end;
    if (kw.implode) {
      if (!haveDollar || dollar < from) {
        dollar = from;
        while (dollar < n && !(t.m[dollar] == kCode && t.s[dollar] == '$')) ++dollar;
        haveDollar = true;
      }
      if (dollar >= stop) continue;  // no "$" in this statement
      // With "$" at 10 and ";" at 30 the end is 31, the semicolon included. With ";" at 100 it is
      // 80, so a long statement is edited in part.
      end = std::min(dollar + 70, terminated ? stop + 1 : stop);
    } else {
      // Without its semicolon an echo or assignment is left alone, while implode above can do
      // without one.
      if (!terminated) continue;
      end = stop + 1;
    }
    if (kw.skipPhpQuote && text::contains(std::string_view(t.s).substr(i, end - i), "?php'"))
      continue;
    if (!changed) {
      os.reserve(n);
      om.reserve(n);
      changed = true;
    }
    os.append(t.s, copied, i - copied);
    om.append(t.m, copied, i - copied);
    editSegment(t, i, end, o, kw.implode, os, om);
    copied = end;
  }
  if (!changed) return;
  os.append(t.s, copied, std::string::npos);
  om.append(t.m, copied, std::string::npos);
  t.s = std::move(os);
  t.m = std::move(om);
}

}  // namespace

// Changes little: tabs, blank runs, line breaks and joined braces, plus the escapes in strings if
// the options ask for it. Blanks around operators stay.
std::string OptimizePHP(std::string_view code, std::string_view pageName,
                        const Settings& settings) {
  const MinifyOptions o(settings);
  MaskedText t = makeMasked(code, Role::Server, pageName);

  passTabs(t, o.allTabs, o.removeSpace);
  if (o.removeSpace) passBlankRuns(t, BlankFlavor::Script);

  if (o.alsoN || o.alsoT)
    for (const Keyword& kw : kKeywords) keywordPass(t, kw, o);

  replaceAll(t, "\r ", "\r");
  if (o.fullReturns) {
    replaceAll(t, "\r\r", "\r");
    passJoinBraces(t);
  }
  replaceAll(t, "} }", "}}");
  // Repeated for chains such as "} } }", where the first call leaves one blank.
  replaceAll(t, "} }", "}}");
  replaceAll(t, "\r\r", "\r");

  if ((nameHas(pageName, ".las") || text::contains(t.s, "?LassoScript")) && o.fullReturns) {
    // The form with a blank goes first; ";\r" would not match it.
    replaceAll(t, "; \r", ";");
    replaceAll(t, ";\r", ";");
    // Gives the HTML comment closer its own line back after the two joins above.
    replaceAll(t, ";-->", ";\r-->");
  }
  if (nameHas(pageName, ".las") && o.fullReturns) replaceAll(t, "]\r[", "][");
  return std::move(t.s);
}

}  // namespace php_


// The forwarders name the inner namespace because the bare name would find the forwarder itself
// and recurse without end.
std::string OptimizeScript(std::string_view c, std::string_view p, const Settings& s) {
  return script_::OptimizeScript(c, p, s);
}
std::string OptimizePHP(std::string_view c, std::string_view p, const Settings& s) {
  return php_::OptimizePHP(c, p, s);
}
std::string RemoveScriptComments(std::string_view c, std::string_view p, const Settings& s) {
  return comments_::RemoveScriptComments(c, p, s);
}
std::string OptimizeCSS(std::string_view c, std::string_view p, const Settings& s) {
  return css_::OptimizeCSS(c, p, s);
}

}  // namespace trimora::oldminify
