#include "checkers/tags/TagCount.h"

#include <array>
#include <cctype>

#include "checkers/tags/CheckTagsModule.h"
#include "text/Text.h"

namespace trimora::tags {

namespace {

constexpr std::string_view kAllTags =
    "NOOP,TITLE,OPTGROUP,SPAN,OBJECT,STYLE,COMMENT,PLAINTEXT,SELECT,MARQUEE,STRIKE,TT,BLINK,FONT,"
    "H1,H2,H3,H4,H5,H6,APPLET,CITE,CODE,DFN,KBD,XMP,PRE,STRONG,SAMP,VAR,SERVER,SCRIPT,CFSCRIPT,"
    "ABBR,ACRONYM,BDO,DEL,DIV,FIELDSET,LEGEND,INS,IFRAME,ADDRESS,BIG,SUB,SMALL,SUP,CENTER,"
    "BLOCKQUOTE,MAP,NOBR,OL,UL,DL,DIR,MENU,TABLE,CAPTION,FORM,TEXTAREA,FRAMESET,NOFRAMES,NOSCRIPT,"
    "B,I,U,S,A,Q,P";
constexpr std::string_view kAllTagsX =
    "NOOP,HTML,HEAD,ABBR,ACRONYM,THEAD,TFOOT,TITLE,BODY,TBODY,OPTGROUP,SPAN,OBJECT,STYLE,COMMENT,"
    "PLAINTEXT,OPTION,SELECT,CAPTION,MARQUEE,STRIKE,TT,BLINK,FONT,H1,H2,H3,H4,H5,H6,APPLET,CITE,"
    "CODE,DFN,KBD,XMP,PRE,STRONG,SAMP,VAR,SERVER,SCRIPT,CFSCRIPT,BDO,COLGROUP,DEL,DIV,FIELDSET,"
    "LEGEND,INS,IFRAME,ADDRESS,BIG,SUB,SMALL,SUP,CENTER,BLOCKQUOTE,MAP,NOBR,OL,UL,DL,DT,DD,LI,DIR,"
    "MENU,TABLE,TR,TH,TD,FORM,TEXTAREA,FRAMESET,NOFRAMES,NOSCRIPT,B,I,U,S,A,Q,P";
constexpr std::string_view kSepTags = "NOOP,STYLE,PRE,SERVER,SCRIPT,CFSCRIPT,APPLET";

std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

struct PairCount {
  long open = 0;
  long close = 0;
};

// Counts "<name" and "</name" (and "<\/name") for names[0..n) in one pass:
// each "<" belongs to the first listed name that it begins, as it would
// when every name in turn overwrote the tags it counted. An opening tag
// whose first ">" is preceded by "/" is complete and not counted.
std::vector<PairCount> countPairs(std::string_view store, const std::vector<std::string>& names,
                                  std::size_t n, bool ignoreCase) {
  std::vector<PairCount> counts(n);
  // Names by their first byte, in list order.
  std::array<std::vector<std::size_t>, 256> byFirst;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(names[i][0]);
    byFirst[c].push_back(i);
    if (ignoreCase) {
      const unsigned char u = static_cast<unsigned char>(text::upperAscii(static_cast<char>(c)));
      if (u != c) byFirst[u].push_back(i);
    }
  }
  auto matches = [&](std::size_t at, const std::string& name) {
    if (at + name.size() > store.size()) return false;
    const std::string_view part = store.substr(at, name.size());
    return ignoreCase ? text::equalsCI(part, name) : part == name;
  };
  auto match = [&](std::size_t at) -> long {
    if (at >= store.size()) return -1;
    for (std::size_t i : byFirst[static_cast<unsigned char>(store[at])])
      if (matches(at, names[i])) return static_cast<long>(i);
    return -1;
  };
  std::size_t nextGt = 0;  // first ">" at or after the current position (npos: none left)
  bool gtKnown = false;
  for (std::size_t p = store.find('<'); p != std::string_view::npos; p = store.find('<', p + 1)) {
    if (p + 1 >= store.size()) break;
    if (store[p + 1] == '/') {
      if (long i = match(p + 2); i >= 0) ++counts[i].close;
      continue;
    }
    if (store[p + 1] == '\\' && p + 2 < store.size() && store[p + 2] == '/') {
      if (long i = match(p + 3); i >= 0) ++counts[i].close;
      continue;
    }
    const long i = match(p + 1);
    if (i < 0) continue;
    if (!gtKnown || (nextGt != std::string_view::npos && nextGt < p)) {
      nextGt = store.find('>', p);
      gtKnown = true;
    }
    const bool selfClosing = nextGt != std::string_view::npos && store[nextGt - 1] == '/';
    if (!selfClosing) ++counts[i].open;
  }
  return counts;
}

std::string pairWord(long d) { return d == 1 ? "pair" : "pairs"; }

}  // namespace

std::string allTags() { return text::toLowerAscii(kAllTags); }
std::string allTagsX() { return text::toLowerAscii(kAllTagsX); }
std::string sepTags() { return text::toLowerAscii(kSepTags); }

std::string prepareCheckStor(std::string_view input) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kSteps = {{
      {"<area", "\farea"},         {"<base", "\fbase"},   {"<body", "\fbody"},
      {"</body", "\f/body"},       {"<br", "\fbr"},       {"<col", "\fcol"},
      {"\fcolgroup", "<colgroup"}, {"<em", "\fem"},       {"\fembed", "<embed"},
      {"<frame", "\fframe"},       {"\fframeset", "<frameset"},
      {"<hr", "\fhr"},             {"<img", "\fimg"},     {"<input", "\finput"},
      {"<isindex", "\fisindex"},   {"<link", "\flink"},   {"</link", "\f/link"},
      {"<meta", "\fmeta"},         {"<param", "\fparam"}, {"<spacer", "\fspacer"},
  }};
  std::string store(input);
  for (const bool upper : {false, true})
    for (const auto& [from, to] : kSteps) {
      if (upper)
        store = text::replaceAllBytes(store, text::toUpperAscii(from), text::toUpperAscii(to));
      else
        store = text::replaceAllBytes(store, from, to);
    }
  return store;
}

bool isXhtmlPage(std::string_view separated, std::string_view pageName, bool allCodeXHTML) {
  const std::size_t doctype = text::find(separated, "!DOCTYPE");
  const std::string_view window = separated.substr(doctype == text::npos ? 0 : doctype, 150);
  return text::contains(window, "XHTML") || text::contains(separated, "xmlns") ||
         text::contains(pageName, ".xml") || allCodeXHTML;
}

TagCountResult countUnbalancedTags(const TagCountInput& in, TagCountProgress progress,
                                   void* progressContext) {
  TagCountResult result;
  result.isX = isXhtmlPage(in.separated, in.pageName, in.allCodeXHTML);
  const std::vector<std::string> names = splitNames(result.isX ? allTagsX() : allTags());
  result.listSize = static_cast<long>(names.size());
  long n = result.listSize;
  if (!result.isX) n -= 1;  // P is never counted on an HTML page
  if (!text::contains(in.pageName, ".htm")) n -= 7;
  result.namesChecked = n;

  // Tag-name pass.
  {
    const std::string store = prepareCheckStor(in.separated);
    const auto counts = countPairs(store, names, static_cast<std::size_t>(n), true);
    const bool quiet = text::containsBytes(in.separated, "<support");
    for (long i = 0; i < n; ++i) {
      if (progress) progress(progressContext, i + 1, result.listSize + 9);
      const long d = std::labs(counts[i].open - counts[i].close);
      if (d == 0 || quiet) continue;
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) + " incomplete <" +
                                names[i] + ">  </" + names[i] + "> tag " + pairWord(d));
    }
  }

  // Server-delimiter pass, on one store for both pairs.
  {
    std::string store = text::replaceAllBytes(in.unseparated, "<?", "x");
    const long phpOpen = static_cast<long>(text::countBytes(in.unseparated, "<?"));
    const long phpClose = static_cast<long>(text::countBytes(store, "?>"));
    const bool php = text::contains(store, "xphp");
    long aspOpen = 0, aspClose = 0;
    bool inCode = false;
    for (std::size_t p = 0; p + 1 < store.size();) {
      if (store[p] == '<' && store[p + 1] == '%') {
        ++aspOpen;
        inCode = true;
        p += 2;
      } else if (store[p] == '%' && store[p + 1] == '>') {
        const bool percentage =
            !inCode && p > 0 && std::isdigit(static_cast<unsigned char>(store[p - 1]));
        if (!percentage) ++aspClose;
        inCode = false;
        p += 2;
      } else {
        ++p;
      }
    }
    const bool quiet =
        text::containsBytes(in.separated, ">)/") || text::containsBytes(in.separated, ">(");
    if (const long d = std::labs(phpOpen - phpClose); d != 0 && !quiet)
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) +
                                (php ? " incomplete <?php  ?> tag " : " incomplete <?  ?> tag ") +
                                pairWord(d));
    if (const long d = std::labs(aspOpen - aspClose); d != 0 && !quiet)
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) +
                                " incomplete <%  %> tag " + pairWord(d));
  }

  // Block-tag pass.
  if (text::containsBytes(in.unseparated, "/>") || text::containsBytes(in.unseparated, "<\\/")) {
    const std::vector<std::string> blocks = splitNames(sepTags());
    const auto counts = countPairs(in.unseparated, blocks, blocks.size(), false);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const long d = std::labs(counts[i].open - counts[i].close);
      if (d == 0) continue;
      result.messages.push_back(" Found " + CheckTagsModule::addSpaceToNumber(d) + " incomplete <" +
                                blocks[i] + "  </" + blocks[i] + " tag " + pairWord(d));
    }
  }
  return result;
}

}  // namespace trimora::tags
