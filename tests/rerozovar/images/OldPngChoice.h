#pragma once
// The lossless pass's former choice of trials (OldPngChoice_support.cpp).

#include <string>
#include <string_view>

namespace trimora::images::testing {

// The file the former exhaustive choice makes of a PNG at the default
// level, whether or not it is smaller than the source; empty when the
// source does not decode.
std::string exhaustivePng(std::string_view source, bool noColorTypeReduction);

}  // namespace trimora::images::testing
