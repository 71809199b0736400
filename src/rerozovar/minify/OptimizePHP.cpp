// PHP, ASP and Lasso code minifier.

#include "app/FileKinds.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/MinifySupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora::OptimizeModule {

using namespace minify;

namespace {

bool isPhpIdent(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

struct Keyword {
  std::string_view word;
  bool implode;       // segment: through the first "$" and 69 bytes after it
  bool skipPhpQuote;  // "$output": a segment holding "?php'" is left alone
};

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
    if (i < copied || !keywordAt(t, i, kw.word)) continue;
    const std::size_t from = i + kw.word.size();
    if (!haveStop || stop < from) {
      stop = from;
      while (stop < n && t.m[stop] != kInert && !(t.m[stop] == kCode && t.s[stop] == ';')) ++stop;
      haveStop = true;
    }
    const bool terminated = stop < n && t.m[stop] == kCode;
    std::size_t end;
    if (kw.implode) {
      if (!haveDollar || dollar < from) {
        dollar = from;
        while (dollar < n && !(t.m[dollar] == kCode && t.s[dollar] == '$')) ++dollar;
        haveDollar = true;
      }
      if (dollar >= stop) continue;  // no "$" in this statement
      end = std::min(dollar + 70, terminated ? stop + 1 : stop);
    } else {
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
  replaceAll(t, "} }", "}}");
  replaceAll(t, "\r\r", "\r");

  if ((FileKinds::nameHas(pageName, ".las") || text::contains(t.s, "?LassoScript")) && o.fullReturns) {
    replaceAll(t, "; \r", ";");
    replaceAll(t, ";\r", ";");
    replaceAll(t, ";-->", ";\r-->");
  }
  if (FileKinds::nameHas(pageName, ".las") && o.fullReturns) replaceAll(t, "]\r[", "][");
  return std::move(t.s);
}

}  // namespace trimora::OptimizeModule
