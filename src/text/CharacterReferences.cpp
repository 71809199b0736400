/*
 * Replaces HTML character references in a string with UTF-8 characters in one pass from left to
 * right. At each "&" the decoder tries a numeric or a named reference; both report the length they
 * consumed and the code point, and a length of 0 means the "&" is ordinary text. Names are looked
 * up in constant tables that also tell whether a name may stand without its ";". No state is kept
 * between calls.
 */
#include "text/CharacterReferences.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace trimora::text {

namespace {

// Pairs a name, without "&" and ";", with its single code point; a reference that stands for two
// characters does not fit this table.
struct Named {
  std::string_view name;
  char32_t cp;
};

// The Latin-1 names, code points 160 to 255 in order. Browsers take these
// without a ";" too.
constexpr std::array<std::string_view, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Other names taken without a ";".
constexpr std::array<Named, 10> kLegacy = {{{"amp", '&'}, {"AMP", '&'}, {"lt", '<'}, {"LT", '<'},
                                            {"gt", '>'}, {"GT", '>'}, {"quot", '"'},
                                            {"QUOT", '"'}, {"COPY", 0xA9}, {"REG", 0xAE}}};

// Names that need their ";".
constexpr std::array<Named, 72> kOthers = {{
    {"apos", '\''},    {"Tab", '\t'},      {"NewLine", '\n'},  {"excl", '!'},
    {"num", '#'},      {"dollar", '$'},    {"percnt", '%'},    {"lpar", '('},
    {"rpar", ')'},     {"ast", '*'},       {"plus", '+'},      {"comma", ','},
    {"period", '.'},   {"sol", '/'},       {"colon", ':'},     {"semi", ';'},
    {"equals", '='},   {"quest", '?'},     {"commat", '@'},    {"lsqb", '['},
    {"lbrack", '['},   {"bsol", '\\'},     {"rsqb", ']'},      {"rbrack", ']'},
    {"Hat", '^'},      {"lowbar", '_'},    {"grave", '`'},     {"lcub", '{'},
    {"lbrace", '{'},   {"verbar", '|'},    {"vert", '|'},      {"rcub", '}'},
    {"rbrace", '}'},   {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161}, {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},
    {"tilde", 0x2DC},  {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
    {"zwnj", 0x200C},  {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},
    {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026},
    {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033},  {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"oline", 0x203E}, {"frasl", 0x2044},  {"euro", 0x20AC},
    {"trade", 0x2122}, {"larr", 0x2190},   {"rarr", 0x2192},   {"hyphen", 0x2010},
}};

// What browsers make of the C1 codes in a numeric reference: the
// characters of Windows-1252 (0 where the code stays itself).
constexpr std::array<char32_t, 32> kC1 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isAlnum(char c) {
  // Plain ASCII ranges keep the test independent of the locale and defined for negative char
  // values, so bytes of a UTF-8 sequence end a name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code point of a name and whether it may stand without ";".
bool lookUp(std::string_view name, char32_t& cp, bool& legacy) {
  for (std::size_t i = 0; i < kLatin1.size(); ++i)
    if (kLatin1[i] == name) {
      cp = static_cast<char32_t>(160 + i);
      legacy = true;
      return true;
    }
  // Comparison is case-sensitive, as "Agrave" and "agrave" are different letters; that is why the
  // capital forms such as "AMP" have their own entries.
  for (const Named& n : kLegacy)
    if (n.name == name) {
      cp = n.cp;
      legacy = true;
      return true;
    }
  for (const Named& n : kOthers)
    if (n.name == name) {
      cp = n.cp;
      legacy = false;
      return true;
    }
  return false;
}

// A numeric reference at v[i] ("&#"): its length, 0 when it is none.
std::size_t numeric(std::string_view v, std::size_t i, char32_t& cp) {
  // Skips "&#". This may already be the end of the text, so each later read checks the bound
  // first.
  std::size_t p = i + 2;
  const bool hex = p < v.size() && (v[p] == 'x' || v[p] == 'X');
  if (hex) ++p;
  const std::size_t digits = p;
  std::uint32_t value = 0;
  while (p < v.size() && (hex ? isHex(v[p]) : isDigit(v[p]))) {
    const char c = v[p];
    // Setting bit 0x20 turns a capital letter into its small form, so "F" and "f" both give 15.
    const std::uint32_t d = isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    // Once the value is above the Unicode limit it stops growing, so a long run of digits cannot
    // wrap round to a valid code point. The remaining digits are still consumed as part of the
    // reference.
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + d;
    ++p;
  }
  // "&#;" and "&#x" have no digits and are no references.
  if (p == digits) return 0;
  if (p < v.size() && v[p] == ';') ++p;
  // Zero, values above the limit and surrogates become U+FFFD, as none of them can be output as a
  // character. A C1 code goes through the table: 150 is 0x96, index 22, which gives the en dash
  // U+2013.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    value = 0xFFFD;
  else if (value >= 0x80 && value <= 0x9F && kC1[value - 0x80] != 0)
    value = kC1[value - 0x80];
  cp = value;
  return p - i;
}

// A named reference at v[i] ("&" + letters): its length, 0 when it is none.
std::size_t named(std::string_view v, std::size_t i, char32_t& cp) {
  // Ends up behind the whole run of letters and digits, which is the name if a ";" follows.
  std::size_t e = i + 1;
  while (e < v.size() && isAlnum(v[e])) ++e;
  const std::string_view name = v.substr(i + 1, e - i - 1);
  if (name.empty()) return 0;
  bool legacy = false;
  // With ";" every table counts and the length includes both "&" and ";", so "&amp;" returns 5. An
  // unknown name falls through to the search without ";".
  if (e < v.size() && v[e] == ';' && lookUp(name, cp, legacy)) return e + 1 - i;
  // Without ";": the longest old name at the start, unless a letter, a
  // digit or "=" follows it.
  for (std::size_t len = std::min<std::size_t>(name.size(), 6); len > 0; --len) {
    // Six is the length of the longest name allowed without ";", such as "brvbar"; a longer one
    // added to those tables needs a higher cap. Names that need their ";" are passed over.
    if (!lookUp(name.substr(0, len), cp, legacy) || !legacy) continue;
    const std::size_t after = i + 1 + len;
    // "&copy=2" stops at "=" and "&notit" at the "i" after "not", so both stay text, while "&copy
    // 2" is taken with length 5. The code point may already be set when 0 is returned, so callers
    // must go by the length.
    if (after < v.size() && (isAlnum(v[after]) || v[after] == '=')) return 0;
    return len + 1;
  }
  return 0;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which numeric and the tables ensure.
// The first byte carries the sequence length and the top bits, each further byte six bits: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string decodeCharacterReferences(std::string_view v) {
  std::string out;
  if (v.find('&') == std::string_view::npos) return std::string(v);
  // Enough for the whole result, since no accepted reference is shorter than the UTF-8 bytes it
  // turns into.
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size();) {
    if (v[i] != '&') {
      out.push_back(v[i++]);
      continue;
    }
    char32_t cp = 0;
    // A "&" at the end of the text goes to named, which finds an empty name and returns 0.
    const std::size_t len = i + 1 < v.size() && v[i + 1] == '#' ? numeric(v, i, cp) : named(v, i, cp);
    if (len == 0) {
      // Only the "&" is copied, and reading resumes right behind it, so a reference that starts
      // later in the same text is still found.
      out.push_back(v[i++]);
      continue;
    }
    appendUtf8(out, cp);
    // Continues behind the reference and does not read the output again, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    i += len;
  }
  return out;
}

}  // namespace trimora::text
