#pragma once
// What the image fuzz targets share: one image through the optimizer, and
// the promises every outcome keeps.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "rerozovar/images/ImageOptimizer.h"
#include "settings/Settings.h"

namespace trimora::fuzz {

// Pixels a fuzz input may declare: larger pictures are legitimate but slow
// to try, and the decoders have limits of their own.
inline constexpr std::uint64_t kMaxFuzzPixels = 512 * 512;

inline std::uint32_t bigEndian(std::string_view s, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int k = 0; k < n; ++k) v = v << 8 | static_cast<unsigned char>(s[at + k]);
  return v;
}

// The largest picture the data declares in a PNG header or a JPEG frame
// header; 0 when it declares none.
inline std::uint64_t declaredPixels(std::string_view s) {
  if (s.size() >= 24 && s.compare(12, 4, "IHDR") == 0)
    return std::uint64_t{bigEndian(s, 16, 4)} * bigEndian(s, 20, 4);
  std::uint64_t most = 0;
  for (std::size_t i = 0; i + 9 <= s.size(); ++i) {
    const auto m = static_cast<unsigned char>(s[i + 1]);
    if (static_cast<unsigned char>(s[i]) == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 &&
        m != 0xC8 && m != 0xCC)
      most = std::max(most, std::uint64_t{bigEndian(s, i + 5, 2)} * bigEndian(s, i + 7, 2));
  }
  return most;
}

// Whatever the optimizer writes is never larger than the source, and what
// it keeps is the source itself.
inline images::ImageBytes optimizeImage(std::string_view source, std::string_view name,
                                        const Settings& settings) {
  images::ImageCounters counters;
  platform::OwnThreads oneThread(1);
  images::ImageBytes out = images::OptimizeData(source, name, settings, counters, {}, &oneThread);
  using images::ImageAction;
  require(out.data.size() <= source.size(), "the image came out larger");
  if (out.action != ImageAction::Recompressed && out.action != ImageAction::ConvertedToJpeg)
    require(out.data == source, "a kept image is not the source");
  return out;
}

}  // namespace trimora::fuzz
