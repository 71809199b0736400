// Script code minifier: JavaScript, VBScript and CFScript.

#include "app/FileKinds.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/MinifySupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora::OptimizeModule {

using namespace minify;

std::string OptimizeScript(std::string_view code, std::string_view pageName,
                           const Settings& settings) {
  const MinifyOptions o(settings);
  // A "-->" only closes an HTML comment at the start of a line.
  auto notBeforeHtmlCloser = [](const MaskedText& x, std::size_t p) {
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
  replaceAll(t, "} }", "}}");

  if (!phpLike(t.s, pageName) && !FileKinds::nameHas(pageName, ".csp")) {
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
    replaceAll(t, " || ", "||");
  }

  replaceAll(t, "\r\r", "\r");
  if (t.s.size() >= 2 && t.s[0] == CR && t.s[1] == CR && t.isCode(0) && t.isCode(1)) {
    t.s.erase(0, 2);
    t.m.erase(0, 2);
  }

  if (!text::contains(t.s, "google_") && !text::contains(t.s, "counter") && o.fullReturns &&
      !otherDoubleSlash(t.s)) {
    if (!phpLike(t.s, pageName)) {
      replaceAll(t, ";\r", ";", notBeforeHtmlCloser);
      replaceAll(t, ";-->", ";\r-->");
    } else if (!text::contains(t.s, "javascript")) {
      replaceAll(t, ";  ", ";\r");
    }
  }
  return std::move(t.s);
}

}  // namespace trimora::OptimizeModule
