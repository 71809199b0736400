#pragma once
// Character references of HTML ("&amp;", "&#45;", "&#x2D;") turned into the
// characters they stand for, the way a browser reads an attribute value:
// numeric references with or without their ";", named references with ";",
// and the old names that browsers also take without one (unless a letter, a
// digit or "=" follows, as in a query "?a=1&copy=2"). Characters come out as
// UTF-8; a reference the table does not know stays as written.
//
// The table holds the names a page is likely to use in a value: those of
// ASCII punctuation, the Latin-1 letters and signs, and the common
// typographic ones.

#include <string>
#include <string_view>

namespace trimora::text {

std::string decodeCharacterReferences(std::string_view value);

}  // namespace trimora::text
