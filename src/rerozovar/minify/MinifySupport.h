#pragma once
// Settings and guards shared by the minifiers.

#include <string>
#include <string_view>

#include "settings/Settings.h"
#include "text/Text.h"

namespace trimora::minify {

struct MinifyOptions {
  bool allTabs, removeSpace, fullReturns, alsoT, alsoN;
  explicit MinifyOptions(const Settings& s)
      : allTabs(s.getBool("AllTabs")),
        removeSpace(s.getBool("RemoveSpace")),
        fullReturns(s.getBool("RemoveReturns") && s.getBool("AllReturns")),
        alsoT(s.getBool("AlsoTcode")),
        alsoN(s.getBool("AlsoNcode")) {}
};

// Text that holds PHP code, or a PHP page: its layout is left more alone.
inline bool phpLike(std::string_view text, std::string_view pageName) {
  return text::contains(text, "\"php\">") || text::contains(text, "?php") ||
         text::contains(pageName, ".php");
}

// The placeholders that stand for "://", "// " and "//-->" while the script
// minifier decides whether other double slashes are present.
inline constexpr std::string_view kSlashTokenUrl = "@#1$%^&";
inline constexpr std::string_view kSlashTokenComment = "&^%$2#@";
inline constexpr std::string_view kSlashTokenHtmlEnd = "&*3@#$^";

// A "//" other than those of "://", "// " and "//-->".
inline bool otherDoubleSlash(std::string_view text) {
  std::string t = text::replaceAllBytes(text, "://", kSlashTokenUrl);
  t = text::replaceAllBytes(t, "// ", kSlashTokenComment);
  t = text::replaceAllBytes(t, "//-->", kSlashTokenHtmlEnd);
  return text::containsBytes(t, "//");
}

}  // namespace trimora::minify
