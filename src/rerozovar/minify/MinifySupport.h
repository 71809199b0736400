#pragma once
// Settings and guards shared by the minifiers.

#include <string>
#include <string_view>

#include "app/FileKinds.h"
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

// text::contains (ASCII case-free) for the short texts the minifiers ask
// about many times a page (file names, tag heads, comments): a short text
// is tried byte by byte, without the set-up a long search pays for.
inline bool containsCaseFree(std::string_view text, std::string_view word) {
  if (text.size() > 64) return text::contains(text, word);
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && text::lowerAscii(text[i + k]) == text::lowerAscii(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// Text that holds PHP code, or a PHP page: its layout is left more alone.
inline bool phpLike(std::string_view text, std::string_view pageName) {
  return text::contains(text, "\"php\">") || text::contains(text, "?php") ||
         FileKinds::nameHas(pageName, ".php");
}

// The placeholders that stand for "://", "// " and "//-->" while the script
// minifier decides whether other double slashes are present.
inline constexpr std::string_view kSlashTokenUrl = "@#1$%^&";
inline constexpr std::string_view kSlashTokenComment = "&^%$2#@";
inline constexpr std::string_view kSlashTokenHtmlEnd = "&*3@#$^";

// A "//" other than those of "://", "// " and "//-->".
inline bool otherDoubleSlash(std::string_view text) {
  std::string t = text::replaceAllBytes(text, "://", kSlashTokenUrl);
  text::replaceAllBytesIn(t, "// ", kSlashTokenComment);
  text::replaceAllBytesIn(t, "//-->", kSlashTokenHtmlEnd);
  return text::containsBytes(t, "//");
}

}  // namespace trimora::minify
