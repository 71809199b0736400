// E-mail address encoding. A hand-written scanner stands for the address
// pattern [A-Z0-9._%-]+@[A-Z0-9.-]+\.[A-Z]{2,4} (letter case ignored,
// leftmost and greedy): one left-to-right pass, each address encoded where
// it stands.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLocalByte(char c) {
  return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '%' || c == '-';
}
bool isDomainByte(char c) { return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '-'; }

constexpr std::size_t kLongestEncoded = 47;

void appendEncodedAddress(std::string& out, std::string_view address) {
  for (char c : address) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 64 && u <= 122) {
      out += "&#";
      if (u >= 100) out += '1';
      out += static_cast<char>('0' + u / 10 % 10);
      out += static_cast<char>('0' + u % 10);
      out += ';';
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string encodeAddress(std::string_view address) {
  std::string out;
  out.reserve(address.size() * 6);
  appendEncodedAddress(out, address);
  return out;
}

// Content of xmp and plaintext elements shows references as written, so
// addresses there stay plain.
std::vector<std::pair<std::size_t, std::size_t>> literalSpans(std::string_view t) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t p = text::find(t, "<xmp"); p != text::npos; p = text::find(t, "<xmp", p + 1)) {
    std::size_t e = text::find(t, "</xmp", p);
    spans.push_back({p, e == text::npos ? t.size() : e});
    if (e == text::npos) break;
    p = e;
  }
  const std::size_t pt = text::find(t, "<plaintext");
  if (pt != text::npos) spans.push_back({pt, t.size()});
  return spans;
}

void encodeEmailAddresses(std::string& text, TextWork& work) {
  const std::string_view t = text;
  std::vector<std::pair<std::size_t, std::size_t>> literal;  // found with the first address
  bool literalFound = false;
  std::size_t nextLiteral = 0;  // positions asked for only ascend
  auto isLiteral = [&](std::size_t at) {
    if (!literalFound) {
      literal = literalSpans(t);
      literalFound = true;
    }
    while (nextLiteral < literal.size() && literal[nextLiteral].second <= at) ++nextLiteral;
    return nextLiteral < literal.size() && at >= literal[nextLiteral].first;
  };
  Rewrite w(t, work);
  std::string encoded;
  std::size_t floor = 0;  // no match reaches back before this
  std::unordered_set<std::string> keep;  // long addresses, lower case
  std::size_t at = t.find('@');
  while (at != std::string_view::npos) {
    std::size_t s = at;
    while (s > floor && isLocalByte(t[s - 1])) --s;
    std::size_t runEnd = at + 1;
    while (runEnd < t.size() && isDomainByte(t[runEnd])) ++runEnd;
    std::size_t end = 0;
    if (s < at && !(at >= 3 && t.compare(at - 3, 3, "<^7") == 0)) {
      // Greedy: the last dot of the run that has two letters after it and
      // at least one domain byte before it.
      for (std::size_t k = runEnd; k-- > at + 2;) {
        if (t[k] != '.') continue;
        std::size_t letters = 0;
        while (k + 1 + letters < runEnd && isAsciiLetter(t[k + 1 + letters]) && letters < 4)
          ++letters;
        if (letters >= 2) {
          end = k + 1 + letters;
          break;
        }
      }
    }
    if (end == 0) {
      at = t.find('@', at + 1);
      continue;
    }
    const std::string_view match = t.substr(s, end - s);
    const std::string lower = text::toLowerAscii(match);
    if (match.size() <= kLongestEncoded && !keep.count(lower) && !isLiteral(at)) {
      encoded.clear();
      appendEncodedAddress(encoded, match);
      w.replace(s, match.size(), encoded);
    } else {
      keep.insert(lower);
    }
    floor = end;
    at = t.find('@', end);
  }
  // References where letters stood may change what reads as a tag.
  w.finish(text, false);
}

std::string encodeEmailAddresses(std::string_view t) {
  return onCopy(t, [&](std::string& s, TextWork& w) { encodeEmailAddresses(s, w); });
}

}  // namespace trimora::markup

namespace trimora::markup {

void replaceFixedEntities(std::string& text, const ScanOptions& options, TextWork& work) {
  const std::string_view t = text;
  if (t.find('&') == std::string_view::npos || options.wholeCode) return;
  // Only pages written by the Claris editor use this name for that character.
  const bool claris = text::contains(t, "<X-CLARIS");
  struct Entity {
    std::string_view name, reference;
  };
  const Entity entities[] = {
      {"&endash;", "&#8211;"}, {"&emdash;", "&#8212;"}, {"&Yacute;", "&#134;"}};
  const MarkupScan* scan = nullptr;  // made when the first entity is found
  Rewrite w(t, work);
  for (std::size_t p = t.find('&'); p != std::string_view::npos; p = t.find('&', p + 1)) {
    for (const Entity& e : entities) {
      if (&e == &entities[2] && !claris) break;
      if (!text::startsWithCI(t.substr(p), e.name)) continue;
      if (!scan) scan = &work.scan(t, options);
      if (!scan->editable(p, p + e.name.size())) break;
      w.replace(p, e.name.size(), e.reference);
      p += e.name.size() - 1;
      break;
    }
  }
  // A reference of digits where a named one stood: lexed as before.
  w.finish(text, true);
}

std::string replaceFixedEntities(std::string_view t, const ScanOptions& options) {
  return onCopy(t, [&](std::string& s, TextWork& w) { replaceFixedEntities(s, options, w); });
}

}  // namespace trimora::markup
