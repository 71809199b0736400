/*
 * Reads the version page and works with the version codes in it. parseReply cuts the text into
 * tags, readTag cuts a tag into words, and readWord stores the attributes it knows in a
 * ZedodEntry, decoded into strings of their own. Apart from that, convertVersion makes a packed
 * code readable and isNewer compares two codes as decimal numbers. Malformed input leads to empty
 * fields, "?" or zeros instead of an error.
 */
#include "update/ZedodReply.h"

#include <algorithm>

#include "text/Text.h"

namespace trimora::update {

namespace {

// The value of an attribute word: the text between its first and second "=".
std::string_view wordValue(std::string_view word, std::size_t eq) {
  if (eq == std::string_view::npos) return {};
  const std::string_view rest = word.substr(eq + 1);
  return rest.substr(0, rest.find('='));
}

// Names are matched without regard to case, and a word with an unknown name, such as the tag's
// own, is passed over. When an attribute is repeated in a tag, the later value replaces the
// earlier.
void readWord(std::string_view word, ZedodEntry& e) {
  const std::size_t eq = word.find('=');
  const std::string_view name = word.substr(0, eq);
  const std::string_view value = wordValue(word, eq);
  if (text::equalsCI(name, "X-ZEDOD-OBJECT")) {
    e.object = decodeString(value, false);
  } else if (text::equalsCI(name, "X-ZEDOD-AUTHOR")) {
    e.author = decodeString(value, false);
  } else if (text::equalsCI(name, "X-ZEDOD-VERSION")) {
    e.version = decodeString(value, false);
  } else if (text::equalsCI(name, "X-ZEDOD-LINK")) {
    // A link does not go through decodeString, since a "+" in an address must stay a "+"; only the
    // quotes are dropped.
    e.link.clear();
    for (char c : value)
      if (c != '"') e.link += c;
  } else if (text::equalsCI(name, "X-ZEDOD-CHANGED")) {
    e.changes = decodeString(value, true);
  }
}

// Only the space character separates words, quoted or not, so a value cannot hold a blank itself
// and writes it as "+". Two spaces in a row give an empty word, which matches no name.
ZedodEntry readTag(std::string_view tag) {
  ZedodEntry e;
  std::size_t start = 0;
  while (start <= tag.size()) {
    std::size_t blank = tag.find(' ', start);
    if (blank == std::string_view::npos) blank = tag.size();
    readWord(tag.substr(start, blank - start), e);
    start = blank + 1;
  }
  return e;
}

// Takes the text between "&" and ";". "#65" gives "A"; "#200", "#0" and unknown names give "?".
std::string decodeReference(std::string_view name) {
  if (!name.empty() && name[0] == '#') {
    int code = 0;
    for (std::size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
      code = code * 10 + (name[i] - '0');
      // Leaving the loop here keeps a long row of digits from overflowing code; the value is
      // already out of range.
      if (code > 127) break;
    }
    return code >= 1 && code <= 127 ? std::string(1, static_cast<char>(code)) : "?";
  }
  struct Named { std::string_view name, text; };
  // "plus" is needed because decodeString turns a bare "+" into a blank, and "semi" because a bare
  // ";" would end a reference.
  static constexpr Named kNamed[] = {{"gt", ">"},    {"lt", "<"},   {"br", "\n"},
                                     {"amp", "&"},   {"semi", ";"}, {"plus", "+"},
                                     {"quot", "\""}};
  for (const Named& n : kNamed)
    if (text::equalsCI(name, n.name)) return std::string(n.text);
  return "?";
}

// The leading decimal number of a text as its digits: the whole part
// without leading zeros and the fraction without trailing zeros.
struct Decimal {
  // Both are views into the text given to leadingDecimal and are valid only as long as it is. Zero
  // is an empty whole part with an empty fraction.
  std::string_view whole, fraction;
};

// "00514.0080" gives the whole part "514" and the fraction "008". Reading stops at the first
// character that does not fit, and text without a leading digit counts as zero.
Decimal leadingDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  std::string_view whole = s.substr(0, i);
  std::string_view fraction;
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    fraction = s.substr(i + 1, j - i - 1);
  }
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return {whole, fraction};
}

// The number formed by the leading digits of code's positions [pos, pos+len).
std::string fieldNumber(std::string_view code, std::size_t pos, std::size_t len) {
  // substr throws when the position lies beyond the end, so a code too short for this field is
  // caught here and gives "0".
  const std::string_view field = pos < code.size() ? code.substr(pos, len) : std::string_view();
  std::size_t end = 0;
  while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
  std::string_view digits = field.substr(0, end);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits.empty() ? "0" : std::string(digits);
}

}  // namespace

ParsedReply parseReply(std::string_view body, std::string_view object, std::string_view author) {
  // Reading ends at the first empty line; without one, find returns npos and the whole body is
  // read.
  const std::string_view scanned = body.substr(0, body.find("\r\n\r\n"));
  // Only the numbers of "<" and ">" are compared, not their order.
  if (std::count(scanned.begin(), scanned.end(), '<') !=
      std::count(scanned.begin(), scanned.end(), '>'))
    return {ParsedReply::Kind::Unbalanced, {}};

  ParsedReply out;
  std::size_t start = 0;
  while (start <= scanned.size()) {
    std::size_t gt = scanned.find('>', start);
    if (gt == std::string_view::npos) gt = scanned.size();
    std::string_view field = scanned.substr(start, gt - start);
    // Drops the text between tags, along with anything before the last "<" of the field.
    if (const std::size_t lt = field.rfind('<'); lt != std::string_view::npos)
      field.remove_prefix(lt + 1);
    ZedodEntry e = readTag(field);
    // The last entry for this program wins, even one without a version.
    if (text::equalsCI(e.object, object) && text::equalsCI(e.author, author))
      out.entry = std::move(e);
    start = gt + 1;
  }
  // The version alone decides: a matching entry without one counts as no entry.
  out.kind = out.entry.version.empty() ? ParsedReply::Kind::NoEntry : ParsedReply::Kind::Entry;
  return out;
}

std::string decodeString(std::string_view value, bool entities) {
  std::string plain;
  plain.reserve(value.size());
  // Runs before the references are replaced, so a "+" that comes from "&plus;" survives:
  // "A+B&plus;C" gives "A B+C" when entities is on.
  for (char c : value) {
    if (c == '+')
      plain += ' ';
    else if (c != '"')
      plain += c;
  }
  if (!entities) return plain;

  // One pass: the text a reference is replaced with is never read again.
  std::string out;
  out.reserve(plain.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t amp = plain.find('&', pos);
    if (amp == std::string::npos) break;
    const std::size_t semi = plain.find(';', amp + 1);
    // An "&" with no ";" after it is no reference; the rest of the text is copied unchanged below.
    if (semi == std::string::npos) break;
    out.append(plain, pos, amp - pos);
    out += decodeReference(std::string_view(plain).substr(amp + 1, semi - amp - 1));
    pos = semi + 1;
  }
  out.append(plain, pos);
  return out;
}

// Positions 0 to 2 hold the major number, 3 and 4 the minor, 6 and 7 the third; position 5 is
// skipped. "00514.008002" gives 5, 14 and 0, then stage "8" for "b" and the number 2, so
// "5.14.0b2".
std::string convertVersion(std::string_view code) {
  std::string out =
      fieldNumber(code, 0, 3) + "." + fieldNumber(code, 3, 2) + "." + fieldNumber(code, 6, 2);
  if (code.size() > 8) {
    constexpr std::string_view kStages = "dab";  // stage digits 6, 7, 8
    const char stage = code[8];
    if (stage >= '6' && stage <= '8') {
      out += kStages[static_cast<std::size_t>(stage - '6')];
      // The whole pre-release number: "008123" is beta 123, not beta 23.
      out += fieldNumber(code, 9, 3);
    }
  }
  return out;
}

// Comparing digits as text avoids the limits of number types. Without leading zeros the longer
// whole part is the larger number, so 9 comes before 10. Fractions compare from the left, so
// .008002 is below .009. Equal codes are not newer.
bool isNewer(std::string_view ownCode, std::string_view serverCode) {
  const Decimal own = leadingDecimal(ownCode);
  const Decimal server = leadingDecimal(serverCode);
  if (own.whole.size() != server.whole.size()) return own.whole.size() < server.whole.size();
  if (own.whole != server.whole) return own.whole < server.whole;
  return own.fraction < server.fraction;
}

}  // namespace trimora::update
