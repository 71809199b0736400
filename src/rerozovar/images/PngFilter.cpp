// Filtering: the five filters of the format and the per-row choices.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

namespace {

inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The first bpp bytes have no left neighbour (and, on the first row, no
// row above); the loops after them have no test inside, so that the
// compiler runs them on many bytes at once (it does so at -O3 only).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void filterRow(int type, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
               std::uint8_t* out) {
  thread_local std::vector<std::uint8_t> zeros;
  if (!prev && type >= 2) {
    if (zeros.size() < n) zeros.assign(n, 0);
    prev = zeros.data();
  }
  const std::size_t head = std::min(bpp, n);
  switch (type) {
    case 0:
      std::memcpy(out, cur, n);
      break;
    case 1:
      std::memcpy(out, cur, head);
      for (std::size_t i = head; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - cur[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - (prev[i] >> 1));
      for (std::size_t i = head; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
      break;
    default:
      // With no left neighbour the predictor is the byte above.
      for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      for (std::size_t i = head; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
      break;
  }
}

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
std::uint64_t signedSum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<unsigned>(std::abs(static_cast<int>(static_cast<std::int8_t>(p[i]))));
  return sum;
}

// Bits an order-0 coder would need for rows of n bytes: the entropy times
// n. Each count's term is worked out once for all the rows, as the same
// product of the same numbers, so the sums are those of working each out
// anew.
class EntropyBits {
 public:
  explicit EntropyBits(std::size_t n) : n_(n), terms_(n + 1, kUnknown) {}
  double operator()(const std::uint8_t* p) {
    // Counted four ways at once: runs of one byte value, common in
    // filtered rows, would otherwise wait on each other's counts.
    std::array<std::array<std::uint32_t, 256>, 4> part{};
    std::size_t i = 0;
    for (; i + 4 <= n_; i += 4) {
      ++part[0][p[i]];
      ++part[1][p[i + 1]];
      ++part[2][p[i + 2]];
      ++part[3][p[i + 3]];
    }
    for (; i < n_; ++i) ++part[0][p[i]];
    double bits = 0;
    for (std::size_t v = 0; v < 256; ++v) {
      const std::uint32_t c = part[0][v] + part[1][v] + part[2][v] + part[3][v];
      if (!c) continue;
      double& term = terms_[c];
      if (term == kUnknown) term = c * std::log2(static_cast<double>(c) / static_cast<double>(n_));
      bits -= term;
    }
    return bits;
  }

 private:
  static constexpr double kUnknown = 1.0;  // every term is at most 0
  std::size_t n_;
  std::vector<double> terms_;
};

// The filter kAdaptive or kEntropy picks for a row, given the row under
// each of the five filters.
int chooseFilter(int strategy, const std::uint8_t* const rows[5], std::size_t n, EntropyBits& entropy) {
  int best = 0;
  double bestCost = std::numeric_limits<double>::max();
  for (int f = 0; f < 5; ++f) {
    const double cost = strategy == kEntropy ? entropy(rows[f]) : static_cast<double>(signedSum(rows[f], n));
    if (cost < bestCost) bestCost = cost, best = f;
  }
  return best;
}

// Filters rows one at a time with one strategy.
class RowFilter {
 public:
  RowFilter(std::size_t rowBytes, std::size_t bpp, int strategy)
      : rowBytes_(rowBytes), bpp_(bpp), strategy_(strategy), entropy_(strategy == kEntropy ? rowBytes : 0) {
    if (strategy >= kAdaptive)
      for (int f = 0; f < 5; ++f) trial_[f].resize(rowBytes), rows_[f] = trial_[f].data();
  }
  // Row y of raw, its filter type byte first, into out.
  void row(const std::vector<std::uint8_t>& raw, std::uint32_t y, std::uint8_t* out) {
    const std::uint8_t* cur = raw.data() + std::size_t{y} * rowBytes_;
    const std::uint8_t* prev = y ? cur - rowBytes_ : nullptr;
    if (strategy_ < kAdaptive) {
      out[0] = static_cast<std::uint8_t>(strategy_);
      filterRow(strategy_, cur, prev, rowBytes_, bpp_, out + 1);
      return;
    }
    for (int f = 0; f < 5; ++f) filterRow(f, cur, prev, rowBytes_, bpp_, trial_[f].data());
    const int best = chooseFilter(strategy_, rows_, rowBytes_, entropy_);
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, trial_[best].data(), rowBytes_);
  }

 private:
  std::size_t rowBytes_, bpp_;
  int strategy_;
  std::vector<std::uint8_t> trial_[5];
  const std::uint8_t* rows_[5] = {};
  EntropyBits entropy_;
};

// The rows of a piece: about this many bytes, whole rows, at least one.
constexpr std::size_t kReadBytes = 1 << 16;

}  // namespace

bool filterImage(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 int strategy, std::vector<std::uint8_t>& out, std::stop_token stop) {
  out.resize((rowBytes + 1) * height);
  RowFilter filter(rowBytes, bpp, strategy);
  for (std::uint32_t y = 0; y < height; ++y) {
    if ((y & 255) == 0 && stop.stop_requested()) return false;
    filter.row(raw, y, out.data() + std::size_t{y} * (rowBytes + 1));
  }
  return true;
}

void filterRows(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t firstRow,
                std::uint32_t endRow, std::size_t bpp, int strategy, std::vector<std::uint8_t>& out) {
  out.resize((rowBytes + 1) * (endRow - firstRow));
  RowFilter filter(rowBytes, bpp, strategy);
  for (std::uint32_t y = firstRow; y < endRow; ++y) filter.row(raw, y, out.data() + std::size_t{y - firstRow} * (rowBytes + 1));
}

struct FilteredInput::Rows {
  const std::vector<std::uint8_t>& raw;
  std::size_t stride;
  std::uint32_t height, next = 0;
  RowFilter filter;
  std::vector<std::uint8_t> piece;
};

FilteredInput::FilteredInput(const std::vector<std::uint8_t>& filtered)
    : whole_(&filtered), size_(filtered.size()), hash_(0x9E3779B97F4A7C15ull ^ size_) {}

FilteredInput::FilteredInput(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height,
                             std::size_t bpp, int strategy)
    : size_((rowBytes + 1) * height),
      rows_(new Rows{raw, rowBytes + 1, height, 0, RowFilter(rowBytes, bpp, strategy), {}}),
      hash_(0x9E3779B97F4A7C15ull ^ size_) {}

FilteredInput::~FilteredInput() = default;

std::span<const std::uint8_t> FilteredInput::next() {
  std::span<const std::uint8_t> piece;
  if (whole_) {
    piece = {whole_->data() + pos_, std::min(kReadBytes, size_ - pos_)};
  } else {
    Rows& r = *rows_;
    const std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::size_t>(r.height - r.next, std::max<std::size_t>(1, kReadBytes / r.stride)));
    r.piece.resize(count * r.stride);
    for (std::uint32_t i = 0; i < count; ++i) r.filter.row(r.raw, r.next + i, r.piece.data() + i * r.stride);
    r.next += count;
    piece = r.piece;
  }
  pos_ += piece.size();
  mix(piece);
  return piece;
}

// Eight bytes at a time, whatever the pieces' lengths; the bytes of the last
// unfinished word one by one.
void FilteredInput::mix(std::span<const std::uint8_t> piece) {
  auto word = [this](const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    hash_ = (hash_ ^ w) * 0xFF51AFD7ED558CCDull;
    hash_ ^= hash_ >> 32;
  };
  std::size_t i = 0;
  if (tailBytes_) {
    while (tailBytes_ < 8 && i < piece.size()) tail_[tailBytes_++] = piece[i++];
    if (tailBytes_ < 8) return;
    word(tail_);
    tailBytes_ = 0;
  }
  for (; i + 8 <= piece.size(); i += 8) word(piece.data() + i);
  while (i < piece.size()) tail_[tailBytes_++] = piece[i++];
}

std::uint64_t FilteredInput::digest() const {
  std::uint64_t h = hash_;
  for (std::size_t i = 0; i < tailBytes_; ++i) h = (h ^ tail_[i]) * 0x100000001B3ull;
  return h;
}

bool filterEveryRows(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t firstRow,
                     std::uint32_t endRow, std::size_t bpp, std::vector<std::uint8_t>* out, std::stop_token stop) {
  const std::size_t stride = rowBytes + 1;
  EntropyBits entropy(rowBytes);
  for (std::uint32_t y = firstRow; y < endRow; ++y) {
    if (((y - firstRow) & 255) == 0 && stop.stop_requested()) return false;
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
      const int best = chooseFilter(strategy, rows, rowBytes, entropy);
      std::memcpy(out[strategy].data() + at, out[best].data() + at, stride);
    }
  }
  return true;
}

bool filterEvery(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 std::vector<std::uint8_t> (&out)[kStrategies], std::stop_token stop) {
  for (auto& o : out) o.resize((rowBytes + 1) * height);
  return filterEveryRows(raw, rowBytes, 0, height, bpp, out, stop);
}

}  // namespace trimora::images::png
