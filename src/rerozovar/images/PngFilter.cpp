// Filtering: the five filters of the format and the per-row choices.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// The filter kAdaptive or kEntropy picks for a row, given the row under
// each of the five filters.
int chooseFilter(int strategy, const std::uint8_t* const rows[5], std::size_t n) {
  int best = 0;
  double bestCost = std::numeric_limits<double>::max();
  for (int f = 0; f < 5; ++f) {
    const double cost = strategy == kEntropy ? entropyBits(rows[f], n) : static_cast<double>(signedSum(rows[f], n));
    if (cost < bestCost) bestCost = cost, best = f;
  }
  return best;
}

}  // namespace

bool filterImage(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 int strategy, std::vector<std::uint8_t>& out, std::stop_token stop) {
  out.resize((rowBytes + 1) * height);
  std::vector<std::uint8_t> trial[5];
  const std::uint8_t* rows[5];
  if (strategy >= kAdaptive)
    for (int f = 0; f < 5; ++f) trial[f].resize(rowBytes), rows[f] = trial[f].data();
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
    for (int f = 0; f < 5; ++f) filterRow(f, cur, prev, rowBytes, bpp, trial[f].data());
    const int best = chooseFilter(strategy, rows, rowBytes);
    o[0] = static_cast<std::uint8_t>(best);
    std::memcpy(o + 1, trial[best].data(), rowBytes);
  }
  return true;
}

bool filterEvery(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 std::vector<std::uint8_t> (&out)[kStrategies], std::stop_token stop) {
  const std::size_t stride = rowBytes + 1;
  for (auto& o : out) o.resize(stride * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    if ((y & 255) == 0 && stop.stop_requested()) return false;
    const std::uint8_t* cur = raw.data() + std::size_t{y} * rowBytes;
    const std::uint8_t* prev = y ? cur - rowBytes : nullptr;
    const std::size_t at = std::size_t{y} * stride;
    const std::uint8_t* rows[5];
    for (int f = 0; f < 5; ++f) {
      std::uint8_t* o = out[f].data() + at;
      o[0] = static_cast<std::uint8_t>(f);
      filterRow(f, cur, prev, rowBytes, bpp, o + 1);
      rows[f] = o + 1;
    }
    for (int strategy : {kAdaptive, kEntropy}) {
      const int best = chooseFilter(strategy, rows, rowBytes);
      std::memcpy(out[strategy].data() + at, out[best].data() + at, stride);
    }
  }
  return true;
}

}  // namespace trimora::images::png
