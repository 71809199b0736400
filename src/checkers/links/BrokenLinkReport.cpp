/*
 * Builds broken-link entries as plain text and later parses that same text to merge them, so the
 * wording, prefix length and field number must change together. Sorting comes first because
 * merging compares only neighbours.
 */
#include "checkers/links/BrokenLinkReport.h"

#include <algorithm>

#include "text/Text.h"

namespace trimora::links {

namespace {
constexpr std::size_t kCountedPrefix = 21;  // " Found 1 broken link:"

// Bytes are compared as unsigned, so those above 127 sort after ASCII even where char is signed.
bool lessCI(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(text::lowerAscii(x)) <
           static_cast<unsigned char>(text::lowerAscii(y));
  });
}

std::string_view tail(std::string_view s, long n) {
  if (n <= 0) return {};
  return static_cast<std::size_t>(n) >= s.size() ? s : s.substr(s.size() - n);
}

long countField(std::string_view entry) {
  const std::string_view f = text::nthFieldBytes(entry, " ", 3);
  long v = 0;
  for (const char c : f) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

std::string brokenLinkEntry(std::string_view attribute, std::string_view link) {
  std::string e = " Found 1 broken link:  ";
  e += attribute;
  e += '"';
  e += link;
  e += '"';
  return e;
}

std::vector<ReportLine> mergeBrokenLinkEntries(std::vector<std::string> e) {
  // Stability keeps the spelling added first when entries differ only in letter case.
  std::stable_sort(e.begin(), e.end(), lessCI);
  // Downwards, so that each run of equal entries ends as its first entry
  // carrying the run's length.
  for (std::size_t i = e.size(); i-- > 1;) {
    // Once e[i] counts 10, its prefix is one character longer; both tails then include the colon
    // and still match.
    const long n = static_cast<long>(e[i].size()) - static_cast<long>(kCountedPrefix);
    if (!text::equalsCI(tail(e[i], n), tail(e[i - 1], n))) continue;
    // With three equal entries, the last gives the middle one 2, which then gives the first 3.
    const long count = countField(e[i]) + 1;
    const std::string from = " Found " + std::string(text::nthFieldBytes(e[i - 1], " ", 3));
    e[i - 1] = text::replaceFirst(e[i - 1], from, " Found " + std::to_string(count));
    e[i].clear();
  }
  std::vector<ReportLine> lines;
  for (std::string& entry : e) {
    if (entry.empty()) continue;
    // The plural takes one of the two spaces, keeping the attribute's column.
    if (!text::containsBytes(entry, " 1 ")) entry = text::replaceFirst(entry, " link:  ", " links: ");
    ReportLine line;
    line.bold = text::contains(entry, "http");
    line.text = std::move(entry);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace trimora::links
