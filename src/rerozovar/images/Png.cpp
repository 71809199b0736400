// The recompression of one PNG: its trials of colour types, filters and
// deflate settings through the stages of PngStages.h, the smallest whole
// file kept when it decodes to the same pixels.
#include "rerozovar/images/Png.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "rerozovar/images/PngStages.h"

namespace trimora::images {

using namespace png;

namespace {

bool samePixels(const RgbaImage& a, const RgbaImage& b) {
  if (a.width != b.width || a.height != b.height || a.samples.size() != b.samples.size()) return false;
  if (a.sixteenBit == b.sixteenBit) return a.samples == b.samples;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    if (a.sample16(i) != b.sample16(i)) return false;
  return true;
}

struct Trial {
  std::size_t target = 0;
  int filter = 0;
  std::string idat;
};


}  // namespace

PngResult optimizePng(std::string_view source, const PngOptions& options, std::stop_token stop) {
  PngResult result;
  RgbaImage img;
  PngSourceInfo info;
  if (!decodePng(source, img, &info, &result.error)) {
    // The header's own size, when that is what the decoder refused.
    const auto* p = reinterpret_cast<const unsigned char*>(source.data());
    if (source.size() >= 24 && source.substr(12, 4) == "IHDR") {
      const std::uint32_t w = readBE32(p + 16), h = readBE32(p + 20);
      if (std::uint64_t{w} * h > kMaxPngPixels) {
        result.status = PngResult::Status::TooLarge;
        result.error = std::to_string(w) + " x " + std::to_string(h) + " pixels";
      }
    }
    return result;
  }
  if (info.animated) {
    result.status = PngResult::Status::Animated;
    return result;
  }
  auto stopped = [&] {
    result.status = PngResult::Status::Stopped;
    return result;
  };
  const unsigned threads =
      options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const int level = std::clamp(options.level, 0, 2);
  const Analysis analysis = analyse(img, info);
  std::vector<Target> targets = candidates(analysis, img, info, options.noColorTypeReduction);
  if (level == 0) {
    targets.resize(1);
  } else {
    // A second palette order: by brightness, which keeps neighbouring
    // indices close where the picture has gradients, so filters help.
    for (std::size_t i = 0, n = targets.size(); i < n; ++i) {
      if (targets[i].colorType != PNG_COLOR_TYPE_PALETTE || targets[i].palette.size() <= 4) continue;
      Target sorted = targets[i];
      std::uint32_t background = sorted.hasBackground ? sorted.palette[sorted.background[0]] : 0;
      auto luma = [](std::uint32_t c) { return 299 * (c >> 24) + 587 * ((c >> 16) & 0xff) + 114 * ((c >> 8) & 0xff); };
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
  }

  std::vector<std::vector<std::uint8_t>> raws(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (!packRows(img, targets[i], raws[i], stop)) return stopped();

  auto filtered = [&](std::size_t target, int filter, std::vector<std::uint8_t>& out) {
    const Target& t = targets[target];
    std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(t.bitsPerPixel() / 8));
    return filterImage(raws[target], rowBytesOf(t, img.width), img.height, bpp, filter, out, stop);
  };

  // Filter trials, one task each; the tasks only read the packed rows.
  std::vector<Trial> trials;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (level == 0) {
      const bool small = targets[i].colorType == PNG_COLOR_TYPE_PALETTE || targets[i].bitDepth < 8;
      trials.push_back({i, small ? 0 : kAdaptive, {}});
    } else {
      for (int f = 0; f <= kEntropy; ++f) trials.push_back({i, f, {}});
    }
  }
  auto runTrial = [&](Trial& t) {
    std::vector<std::uint8_t> data;
    if (!filtered(t.target, t.filter, data) || !zlibCompress(data, Z_DEFAULT_STRATEGY, t.idat, stop)) t.idat.clear();
  };
  {
    // As many trials at once as there are cores, fewer for a picture whose
    // filtered copies would not fit in about 1 GB together.
    std::size_t rawBytes = 0;
    for (const auto& r : raws) rawBytes = std::max(rawBytes, r.size());
    const std::size_t byMemory = std::max<std::size_t>(1, (std::size_t{1} << 30) / std::max<std::size_t>(1, 2 * rawBytes));
    const std::size_t workers = std::min({trials.size(), byMemory, static_cast<std::size_t>(threads)});
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < trials.size();) runTrial(trials[i]);
    };
    std::vector<std::jthread> pool;
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(worker);
    worker();
  }
  if (stop.stop_requested()) return stopped();
  // Compare whole files: a palette's PLTE and tRNS count against its IDAT.
  auto overhead = [&](const Trial& t) {
    const Target& target = targets[t.target];
    std::size_t bytes = 0;
    if (target.colorType == PNG_COLOR_TYPE_PALETTE) {
      bytes += 12 + 3 * target.palette.size();
      std::size_t translucent = 0;
      for (std::size_t i = 0; i < target.palette.size(); ++i)
        if ((target.palette[i] & 0xff) != 0xff) translucent = i + 1;
      if (translucent) bytes += 12 + translucent;
    }
    return bytes;
  };
  auto cost = [&](const Trial& t) { return t.idat.size() + overhead(t); };
  std::sort(trials.begin(), trials.end(), [&](const Trial& a, const Trial& b) {
    if (a.idat.empty() != b.idat.empty()) return b.idat.empty();
    return cost(a) < cost(b);
  });
  if (trials.empty() || trials[0].idat.empty()) {
    result.status = PngResult::Status::Unreadable;
    result.error = "compression failed";
    return result;
  }
  Trial best = trials[0];

  if (level >= 1) {
    // Other deflate strategies on the best filtering.
    std::vector<std::uint8_t> data;
    if (!filtered(best.target, best.filter, data)) return stopped();
    for (int strategy : {Z_FILTERED, Z_RLE}) {
      std::string z;
      if (zlibCompress(data, strategy, z, stop) && z.size() < best.idat.size()) best.idat = std::move(z);
    }
    if (level >= 2) {
      // Zopfli on the two best filterings (different ones when they differ).
      std::vector<Trial*> picks{&trials[0]};
      if (trials.size() > 1 && !trials[1].idat.empty()) picks.push_back(&trials[1]);
      // One after the other: each already keeps every core busy.
      const auto deadline = zopfliDeadline(data.size());
      for (Trial* pick : picks) {
        std::vector<std::uint8_t> in;
        std::string z;
        const double share = pick == picks.front() ? 0.5 : 0.9;
        Trial candidate{pick->target, pick->filter, {}};
        if (filtered(pick->target, pick->filter, in) && zopfliWithinBudget(in, z, stop, deadline, share, threads) &&
            z.size() + overhead(candidate) < cost(best)) {
          best.target = pick->target;
          best.filter = pick->filter;
          best.idat = std::move(z);
        }
      }
      if (stop.stop_requested()) return stopped();
    }
  }

  std::string out = assemble(targets[best.target], img, info, best.idat);
  // The promise is pixel-exactness: check it on the bytes we would write.
  RgbaImage check;
  if (!decodePng(out, check, nullptr, nullptr) || !samePixels(img, check)) {
    result.status = PngResult::Status::NotSmaller;
    result.error = "recompressed picture did not match";
    return result;
  }
  if (out.size() >= source.size()) {
    result.status = PngResult::Status::NotSmaller;
    return result;
  }
  result.status = PngResult::Status::Optimized;
  result.data = std::move(out);
  return result;
}

}  // namespace trimora::images
