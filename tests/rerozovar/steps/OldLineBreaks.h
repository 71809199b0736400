#pragma once
// The line-break and markup-space passes as they were first written, for
// comparison tests.
#include <string>
#include <string_view>

namespace trimora::markup::old {

std::string removeLineBreaks(std::string_view text, std::string_view pageName, bool allReturns,
                             bool removeSpace);
std::string removeMarkupSpace(std::string_view text);

}  // namespace trimora::markup::old
