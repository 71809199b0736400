/*
 * Packs a dotted version into fixed-width text by splitting it at the dots, then checking and
 * zero-padding each part.
 */
#include "app/VersionCode.h"

#include <array>

namespace trimora {

std::string VersionCode(std::string_view version) {
  std::array<std::string_view, 3> parts{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = version.find('.', start);
    if (count == parts.size()) return {};
    parts[count++] = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (count < 2) return {};
  constexpr std::array<std::size_t, 3> widths = {3, 2, 2};
  std::array<std::string, 3> padded;
  for (std::size_t i = 0; i < 3; ++i) {
    // A missing patch counts as "0", but a part left empty, as in "5.", is refused below.
    std::string_view p = i < count ? parts[i] : std::string_view("0");
    if (p.empty() || p.size() > widths[i]) return {};
    for (char c : p)
      if (c < '0' || c > '9') return {};
    padded[i] = std::string(widths[i] - p.size(), '0') + std::string(p);
  }
  return padded[0] + padded[1] + "." + padded[2] + "9000";
}

}  // namespace trimora
