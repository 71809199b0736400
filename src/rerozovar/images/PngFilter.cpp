// Filtering: the five filters of the format and the per-row choices.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

namespace {

inline std::uint8_t paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

void filterRow(int type, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
               std::uint8_t* out) {
  switch (type) {
    case 0:
      std::memcpy(out, cur, n);
      break;
    case 1:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - (i >= bpp ? cur[i - bpp] : 0));
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - (prev ? prev[i] : 0));
      break;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        int left = i >= bpp ? cur[i - bpp] : 0;
        int up = prev ? prev[i] : 0;
        out[i] = static_cast<std::uint8_t>(cur[i] - ((left + up) >> 1));
      }
      break;
    default:
      for (std::size_t i = 0; i < n; ++i) {
        int left = i >= bpp ? cur[i - bpp] : 0;
        int up = prev ? prev[i] : 0;
        int upLeft = (prev && i >= bpp) ? prev[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(cur[i] - paeth(left, up, upLeft));
      }
      break;
  }
}

std::uint64_t signedSum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<unsigned>(std::abs(static_cast<int>(static_cast<std::int8_t>(p[i]))));
  return sum;
}

// Bits an order-0 coder would need for the bytes: the entropy times n.
double entropyBits(const std::uint8_t* p, std::size_t n) {
  std::array<std::uint32_t, 256> counts{};
  for (std::size_t i = 0; i < n; ++i) ++counts[p[i]];
  double bits = 0;
  for (std::uint32_t c : counts)
    if (c) bits -= c * std::log2(static_cast<double>(c) / static_cast<double>(n));
  return bits;
}

}  // namespace

bool filterImage(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 int strategy, std::vector<std::uint8_t>& out, std::stop_token stop) {
  out.resize((rowBytes + 1) * height);
  std::vector<std::uint8_t> trial[5];
  if (strategy >= kAdaptive)
    for (auto& t : trial) t.resize(rowBytes);
  for (std::uint32_t y = 0; y < height; ++y) {
    if ((y & 255) == 0 && stop.stop_requested()) return false;
    const std::uint8_t* cur = raw.data() + std::size_t{y} * rowBytes;
    const std::uint8_t* prev = y ? cur - rowBytes : nullptr;
    std::uint8_t* o = out.data() + std::size_t{y} * (rowBytes + 1);
    if (strategy < kAdaptive) {
      o[0] = static_cast<std::uint8_t>(strategy);
      filterRow(strategy, cur, prev, rowBytes, bpp, o + 1);
      continue;
    }
    int best = 0;
    double bestCost = std::numeric_limits<double>::max();
    for (int f = 0; f < 5; ++f) {
      filterRow(f, cur, prev, rowBytes, bpp, trial[f].data());
      const double cost = strategy == kEntropy ? entropyBits(trial[f].data(), rowBytes)
                                               : static_cast<double>(signedSum(trial[f].data(), rowBytes));
      if (cost < bestCost) bestCost = cost, best = f;
    }
    o[0] = static_cast<std::uint8_t>(best);
    std::memcpy(o + 1, trial[best].data(), rowBytes);
  }
  return true;
}

}  // namespace trimora::images::png
