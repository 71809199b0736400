// Style sheet minifier.

#include "app/FileKinds.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/MinifySupport.h"
#include "rerozovar/minify/OptimizeModule.h"

#include <cstring>

namespace trimora::OptimizeModule {

using namespace minify;

namespace {

bool isCssNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '\\' || c >= 0x80;
}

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
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + 7 < n; ++i) {
    const void* hit = std::memchr(t.s.data() + i, '#', n - 7 - i);
    if (!hit) break;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - t.s.data());
    if (t.m[i] == kCode && t.s[i + 7] == terminator && (i == 0 || !isCssNameByte(t.s[i - 1]))) {
      bool ok = true;
      for (std::size_t k = i; k <= i + 7 && ok; ++k) ok = t.m[k] == kCode;
      for (std::size_t k = i + 1; k <= i + 6 && ok; ++k) ok = t.s[k] != terminator;
      ok = ok && shortPair(t.s[i + 1], t.s[i + 2]) && shortPair(t.s[i + 3], t.s[i + 4]) &&
           shortPair(t.s[i + 5], t.s[i + 6]);
      if (ok) {
        if (!changed) {
          os.reserve(n);
          om.reserve(n);
          changed = true;
        }
        os.append(t.s, copied, i - copied);
        om.append(t.m, copied, i - copied);
        os += '#';
        os += t.s[i + 1];
        os += t.s[i + 3];
        os += t.s[i + 5];
        os += terminator;
        om.append(5, kCode);
        copied = i + 8;
        i += 7;  // the loop steps past the terminator
      }
    }
  }
  if (!changed) return;
  os.append(t.s, copied, std::string::npos);
  om.append(t.m, copied, std::string::npos);
  t.s = std::move(os);
  t.m = std::move(om);
}

}  // namespace

std::string OptimizeCSS(std::string_view code, std::string_view pageName,
                        const Settings& settings) {
  const MinifyOptions o(settings);
  MaskedText t = makeMasked(code, Role::Style, pageName);

  passTabs(t, o.allTabs, o.removeSpace);
  if (o.removeSpace)
    passBlankRuns(t, phpLike(t.s, pageName) ? BlankFlavor::StylePhp : BlankFlavor::Style);
  replaceAll(t, "\r ", "\r");

  if (!FileKinds::nameHas(pageName, ".php")) {
    replaceAll(t, " }", "}");
    replaceAll(t, " {", "{");
    replaceAll(t, "} ", "}");
    replaceAll(t, "{ ", "{");
  }

  if (o.fullReturns) {
    replaceAll(t, ";\r}", ";}");
    replaceAll(t, "; \r}", ";}");
    replaceAll(t, "\r{\r", "{\r");
    replaceAll(t, "\r\r", "\r");
    replaceAll(t, "{\r", "{");
    passJoinBraces(t);
  }

  // In a selector a blank before ":" is a descendant combinator ("div :hover"
  // is not "div:hover"), and outside selectors a blank beside "+" may part
  // two values: both stay there.
  // The context is made for the text a pass starts from, on the pass's
  // first candidate (a pass changes the text only when it ends).
  std::string ctx;
  bool ctxMade = false;
  auto inDeclaration = [&](const MaskedText& x, std::size_t p) {
    if (!ctxMade) ctx = selectorContext(x), ctxMade = true;
    return p >= ctx.size() || !ctx[p];
  };
  auto plusBefore = [&](const MaskedText& x, std::size_t p) {
    return !inDeclaration(x, p) && notBetweenPlusSigns(x, p, 0);
  };
  auto plusAfter = [&](const MaskedText& x, std::size_t p) {
    return !inDeclaration(x, p) && notBetweenPlusSigns(x, p, 1);
  };
  replaceAll(t, "= ", "=");
  replaceAll(t, " =", "=");
  ctxMade = false;
  replaceAll(t, " +", "+", plusBefore);
  ctxMade = false;
  replaceAll(t, "+ ", "+", plusAfter);
  replaceAll(t, " ]", "]");
  replaceAll(t, "[ ", "[");
  replaceAll(t, " ,", ",");
  replaceAll(t, " ;", ";");
  replaceAll(t, "; ", ";");
  replaceAll(t, ": ", ":");
  replaceAll(t, ", ", ",");
  ctxMade = false;
  replaceAll(t, " :", ":", inDeclaration);

  replaceAll(t, "\r\r", "\r");

  auto notGlued = [](const MaskedText& x, std::size_t p) {
    return p == 0 || !isCssNameByte(x.s[p - 1]);
  };
  passShortColours(t, ';');
  replaceAll(t, "#f00;", "red;", notGlued, true);
  passShortColours(t, '}');
  replaceAll(t, "#f00}", "red}", notGlued, true);

  if (o.fullReturns) {
    replaceAll(t, ";\r", ";");
    if (!phpLike(t.s, pageName)) {
      replaceAll(t, "\r{", "{");
      replaceAll(t, "}\r", "}");
      replaceAll(t, ";}", "}");
    }
  }
  return std::move(t.s);
}

}  // namespace trimora::OptimizeModule
