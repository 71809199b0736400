#pragma once
// Text steps of the link checker that work on one page or one link and keep
// no state: comment removal, %XX decoding and encoding of links, the folder
// levels of a page, and the extraction of link attributes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"
#include "text/LinkPaths.h"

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
  std::string link;     // the value as a browser takes it (see ExtractLinks)
  std::size_t position; // where the attribute (or the ".src") starts
  // The value as the text writes it, before its character references are
  // decoded; nothing for a .src of an event attribute, whose value is
  // decoded before its code is read.
  std::optional<std::string_view> written = std::nullopt;
  // The href of a base element of the page's markup (not of a comment):
  // the first such one decides where the page's relative links lead.
  bool base = false;
};

// Every link of the pass in text, in page order, as a browser would follow
// it: href and src are the attributes of real start tags of the markup, never
// text that looks like them in script or style code, comments, text areas
// or escaped markup shown as text; .src is a quoted string assigned to
// ".src" in the code of a script element or of an event attribute. A value's
// character references are decoded, the ASCII white space at its ends and
// the tabs and line breaks inside it are removed; a value with ";" in its
// first two characters (the first of a quoted one) is passed over.
// codePage: the whole text is script or style code (a script or style-sheet
// file), which holds .src links only. xhtml: the page is read as XHTML
// (a <script src="a.js"/> hides no markup after it). Linear in the text.
std::vector<LinkOccurrence> ExtractLinks(std::string_view text, LinkPass pass,
                                         bool codePage = false, bool xhtml = false);

// The text that anchor searches see: every " =" and then every "= "
// replaced by "=" (one left-to-right pass each).
std::string NormaliseEquals(std::string_view text);

}  // namespace trimora::links
