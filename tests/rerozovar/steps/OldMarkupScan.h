#pragma once
// The markup scan as it was first written, for comparison tests.
#include <string>
#include <string_view>
#include <vector>

#include "rerozovar/steps/MarkupScan.h"

namespace trimora::markup::old {

struct OldScan {
  std::vector<Span> raw;
  std::vector<Tag> tags;
  std::size_t headBegin = std::string::npos;
  std::size_t headEnd = std::string::npos;
};

OldScan scan(std::string_view text, const ScanOptions& options);

}  // namespace trimora::markup::old
