#pragma once
// Text steps of the link checker that work on one page or one link and keep
// no state: comment removal, %XX decoding and encoding of links, the folder
// levels of a page, and the extraction of link attributes.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace trimora::links {

// Removes the HTML comments that may go before links are taken out of a
// page: line ends become CR, spacing around script and server code is
// normalised, and comments without a keep mark are dropped. pageName decides
// the page kind (".js", ".vbs", ".css", ".tpl", ".spm"). Linear in the text.
std::string RemoveComments(std::string_view text, std::string_view pageName,
                           bool removeMacromediaComments);

// Turns the listed %XX escapes (upper-case hex digits only, TAB, blank and
// ASCII punctuation) back into their characters, one pass per escape in
// ascending order of code, so "%252F" ends as "/" but "%2520" as "%20".
std::string DecodeHexPairs(std::string_view link);

// Writes every byte from 127 to 255 as "%" + two upper-case hex digits.
std::string URLencoding(std::string_view link);

// The folder that holds a page and its five ancestor folders, as paths
// relative to the web folder, each folder followed by "/"; "" for the web
// folder itself and above it. dir[0] is the page's own folder.
struct DirLevels {
  std::array<std::string, 6> dir;
};
DirLevels MakeLowerDirectories(std::string_view relativePath, char sep = '/');

// One link attribute of a page.
enum class LinkPass { Href = 0, Src = 1, DotSrc = 2 };
inline constexpr std::array<std::string_view, 3> kPassAttribute = {" href=", " src=", ".src="};
inline constexpr std::array<std::string_view, 3> kPassStatus = {
    "Checking for broken href links", "Checking for broken src links",
    "Checking for broken .src links"};

struct LinkOccurrence {
  std::string link;     // the attribute's value as written
  std::size_t position; // where the attribute name starts
};

// Every occurrence of the pass's attribute in text, in page order. href and
// src must follow white space (blank, TAB, line break, form feed); .src may
// follow anything. White space may stand around "=". Values may be double-
// or single-quoted, or unquoted for href and src (ending at white space or
// ">"); a quoted value also ends at the first ">" after the attribute, which
// it then includes. An occurrence whose value starts with ";" within its
// first two characters, or after which the page holds no ">", is passed
// over. Linear in the text.
std::vector<LinkOccurrence> ExtractLinks(std::string_view text, LinkPass pass);

// The text that anchor searches see: every " =" and then every "= "
// replaced by "=" (one left-to-right pass each).
std::string NormaliseEquals(std::string_view text);

}  // namespace trimora::links
