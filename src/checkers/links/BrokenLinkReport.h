#pragma once
// The broken-link entries of one pass and the log rows made from them.
// An entry reads " Found 1 broken link:  " + attribute + the quoted link;
// at the end of a pass equal entries (letter case ignored) merge into one
// that carries their number, and each remaining entry becomes one row.

#include <string>
#include <string_view>
#include <vector>

namespace trimora::links {

std::string brokenLinkEntry(std::string_view attribute, std::string_view link);

struct ReportLine {
  std::string text;  // " Found 2 broken links:  href=\"x.html\""
  bool bold = false; // names an external link (holds "http")
};

// Sorts the entries (letter case ignored), merges equal ones and returns
// them in the form the log shows, in sorted order.
std::vector<ReportLine> mergeBrokenLinkEntries(std::vector<std::string> entries);

}  // namespace trimora::links
