#pragma once
// Whether a named place exists in a page: the name and id attribute forms
// "name=" / "id=" followed by the name in double or single quotes, or
// unquoted and followed by ">" or white space. A form counts wherever it
// stands in the text (uid="a" holds the id form of a).

#include <string_view>

namespace trimora::links {

// In-page test for a link that begins with "#", on the page's prepared
// text. True when the link is fine. "#", "#grid" and "#top" are never
// broken, nor is a missing name that holds a ".". With caseSensitive the
// forms must match letter for letter (the NAME= spelling counts too).
bool inPageAnchorFine(std::string_view pageText, std::string_view link, bool caseSensitive);

// Test in a target page whose text has had its spacing around "="
// normalised; letter case is ignored.
bool targetAnchorFine(std::string_view targetText, std::string_view name);

}  // namespace trimora::links
