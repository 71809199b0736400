#pragma once
// The line-break pass as it was first written, for comparison tests.
#include <string>
#include <string_view>

namespace trimora::markup::old {

std::string removeLineBreaks(std::string_view text, std::string_view pageName, bool allReturns,
                             bool removeSpace);

}  // namespace trimora::markup::old
