#pragma once
// The packed version text of the update-check exchange: 12 characters,
// major (3 digits) minor (2) "." patch (2) stage (1: 6 development,
// 7 alpha, 8 beta, 9 release) pre-release number (3), so that codes sort by
// their numeric value. "5.13" packs as "00513.009000".

#include <string>
#include <string_view>

namespace trimora {

// Packs a version text "major.minor" or "major.minor.patch" (decimal
// numbers) as a release with pre-release number 000. "" when the text is
// not of that form or a number is too wide for its field.
std::string VersionCode(std::string_view version);

}  // namespace trimora
