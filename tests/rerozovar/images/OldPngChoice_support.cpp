// The lossless pass's choice as it was made before the quick estimate:
// level 9 on every trial, the filtered and run-length strategies on the
// best. Kept here only, so that the tests can hold the faster choice to
// files no larger than these.
#include "rerozovar/images/OldPngChoice.h"

#include <zlib.h>

#include <algorithm>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::testing {

using namespace png;

// Packs the picture for each candidate target, filters it in every way, compresses each result and
// assembles the file from the cheapest trial. It relies on candidates giving at least one target.
std::string exhaustivePng(std::string_view source, bool noColorTypeReduction) {
  RgbaImage img;
  PngSourceInfo info;
  if (!decodePng(source, img, &info, nullptr)) return {};
  const Analysis analysis = analyse(img, info);
  std::vector<Target> targets = candidates(analysis, img, info, noColorTypeReduction);
  // The count is taken before the loop, so the reordered copies appended below are not reordered
  // again.
  for (std::size_t i = 0, n = targets.size(); i < n; ++i) {
    if (targets[i].colorType != PNG_COLOR_TYPE_PALETTE || targets[i].palette.size() <= 4) continue;
    Target sorted = targets[i];
    // The background is an index, which the sort would leave pointing at another colour; its
    // colour is remembered here and looked up again afterwards.
    std::uint32_t background = sorted.hasBackground ? sorted.palette[sorted.background[0]] : 0;
    auto luma = [](std::uint32_t c) { return 299 * (c >> 24) + 587 * ((c >> 16) & 0xff) + 114 * ((c >> 8) & 0xff); };
    // Entries that are not opaque go first, which keeps the tRNS chunk short, as it can end at the
    // last of them. Within each group the order is by brightness.
    std::stable_sort(sorted.palette.begin(), sorted.palette.end(), [&](std::uint32_t a, std::uint32_t b) {
      const bool ta = (a & 0xff) != 0xff, tb = (b & 0xff) != 0xff;
      if (ta != tb) return ta;
      return luma(a) < luma(b);
    });
    if (sorted.hasBackground)
      sorted.background[0] = static_cast<std::uint16_t>(
          std::find(sorted.palette.begin(), sorted.palette.end(), background) - sorted.palette.begin());
    targets.push_back(std::move(sorted));
  }
  struct Trial {
    std::size_t target;
    int filter;
    std::string idat;
    std::vector<std::uint8_t> data;
  };
  std::vector<Trial> trials;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::vector<std::uint8_t> raw;
    packRows(img, targets[i], raw, {});
    // Filters work on whole bytes, so pixels of less than 8 bits count as one.
    const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(targets[i].bitsPerPixel() / 8));
    for (int f = 0; f <= kEntropy; ++f) {
      Trial t{i, f, {}, {}};
      filterImage(raw, rowBytesOf(targets[i], img.width), img.height, bpp, f, t.data, {});
      zlibCompress(t.data, Z_DEFAULT_STRATEGY, t.idat, {});
      trials.push_back(std::move(t));
    }
  }
  // Palette targets also pay for their chunks. Ten colours with the two translucent ones first
  // cost 12 + 30 and 12 + 2, 56 bytes more than the image data; with a translucent one last, tRNS
  // alone would cost 22.
  auto cost = [&](const Trial& t) {
    const Target& target = targets[t.target];
    std::size_t bytes = t.idat.size();
    if (target.colorType == PNG_COLOR_TYPE_PALETTE) {
      bytes += 12 + 3 * target.palette.size();
      std::size_t translucent = 0;
      for (std::size_t i = 0; i < target.palette.size(); ++i)
        if ((target.palette[i] & 0xff) != 0xff) translucent = i + 1;
      if (translucent) bytes += 12 + translucent;
    }
    return bytes;
  };
  std::sort(trials.begin(), trials.end(), [&](const Trial& a, const Trial& b) { return cost(a) < cost(b); });
  Trial& best = trials.front();
  // Only the winner's filtered data is compressed again, and a stream replaces the current one
  // only when strictly smaller.
  for (int strategy : {Z_FILTERED, Z_RLE}) {
    std::string z;
    if (zlibCompress(best.data, strategy, z, {}) && z.size() < best.idat.size()) best.idat = std::move(z);
  }
  return assemble(targets[best.target], img, info, best.idat);
}

}  // namespace trimora::images::testing
