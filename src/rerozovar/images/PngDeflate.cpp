// Deflating: zlib with its strategies, and zopfli within a budget of work.
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

KeptZlibStream::~KeptZlibStream() {
  if (memLevel_) deflateEnd(&z_);
}

z_stream* KeptZlibStream::ready(const DeflateSetting& setting) {
  if (memLevel_ != setting.memLevel) {
    if (memLevel_) deflateEnd(&z_);
    memLevel_ = 0;
    z_ = z_stream{};
    if (deflateInit2(&z_, setting.level, Z_DEFLATED, windowBits_, setting.memLevel, setting.strategy) != Z_OK)
      return nullptr;
    memLevel_ = setting.memLevel;
  } else if (deflateReset(&z_) != Z_OK || deflateParams(&z_, setting.level, setting.strategy) != Z_OK) {
    return nullptr;
  }
  // The chain is the only value of level 9's table a setting changes (a
  // reset takes the level's own table back).
  if (setting.chain && deflateTune(&z_, 32, 258, 258, setting.chain) != Z_OK) return nullptr;
  return &z_;
}

Deflater::~Deflater() = default;

Deflater::Outcome Deflater::compress(const std::vector<std::uint8_t>& in, const DeflateSetting& setting,
                                     const std::atomic<std::size_t>* limit, std::size_t besides, std::string& out,
                                     std::stop_token stop) {
  FilteredInput input(in);
  return compress(input, setting, limit, besides, out, stop);
}

Deflater::Outcome Deflater::compress(FilteredInput& in, const DeflateSetting& setting,
                                     const std::atomic<std::size_t>* limit, std::size_t besides, std::string& out,
                                     std::stop_token stop) {
  z_stream* stream = stream_.ready(setting);
  if (!stream) return Outcome::Failed;
  z_stream& z = *stream;
  // Input an earlier compression stopped short of is not this one's.
  z.next_in = nullptr;
  z.avail_in = 0;
  const std::size_t bound = deflateBound(&z, in.size());
  if (bufferSize_ < bound) {
    buffer_.reset();
    buffer_ = std::make_unique_for_overwrite<unsigned char[]>(bound);
    bufferSize_ = bound;
  }
  z.next_out = buffer_.get();
  // Input in pieces, so that a stop or a lowered limit is seen soon.
  std::size_t pos = 0;  // the input bytes given to the stream
  // Whether the stream so far is within the limit; most: the longest it may
  // grow (at most the bound).
  std::size_t most = bound;
  auto within = [&] {
    if (!limit) return true;
    const std::size_t cost = limit->load(std::memory_order_relaxed);
    if (cost < besides || z.total_out > cost - besides) return false;
    most = std::min(bound, cost - besides);
    return true;
  };
  for (;;) {
    if (stop.stop_requested()) return Outcome::Stopped;
    if (!within()) return Outcome::OverLimit;
    if (z.avail_in == 0 && pos < in.size()) {
      const std::span<const std::uint8_t> piece = in.next();
      z.next_in = const_cast<Bytef*>(piece.data());
      z.avail_in = static_cast<uInt>(piece.size());
      pos += piece.size();
    }
    // Room for one byte beyond the limit, which shows that it was passed.
    z.avail_out = static_cast<uInt>(std::min(bound, most + 1) - z.total_out);
    const int rc = deflate(&z, pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && (z.avail_out == 0 ? z.total_out >= bound : pos == in.size() && z.avail_in == 0))
      return Outcome::Failed;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Outcome::Failed;
  }
  if (!within()) return Outcome::OverLimit;
  out.assign(reinterpret_cast<const char*>(buffer_.get()), z.total_out);
  return Outcome::Done;
}

bool zlibCompress(const std::vector<std::uint8_t>& in, int strategy, std::string& out, std::stop_token stop) {
  Deflater deflater;
  return deflater.compress(in, DeflateSetting{9, 9, strategy, 0}, nullptr, 0, out, stop) == Deflater::Outcome::Done;
}

namespace {

// Zopfli over the whole data in pieces compressed side by side; each piece
// still looks back into the data before it, so the result is what one
// sequential pass over the same pieces would give. A stop is seen between
// pieces.
bool zopfliCompress(const std::vector<std::uint8_t>& in, int iterations, std::string& out, std::stop_token stop,
                    platform::TaskSpreader& threads) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = iterations;
  options.blocksplitting = 1;
  options.blocksplittingmax = 15;
  const std::size_t piece = 1 << 17;
  const std::size_t pieces = std::max<std::size_t>(1, (in.size() + piece - 1) / piece);
  struct Part {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    unsigned char bp = 0;
    bool done = false;
  };
  std::vector<Part> parts(pieces);
  threads.spread(pieces, threads.threads(), [&](std::size_t i, unsigned) {
    if (stop.stop_requested()) return;
    const std::size_t start = i * piece, end = std::min(in.size(), start + piece);
    ZopfliDeflatePart(&options, 2, i + 1 == pieces, in.data(), start, end, &parts[i].bp, &parts[i].data,
                      &parts[i].size);
    parts[i].done = true;
  });
  BitStream stream(std::string{static_cast<char>(0x78), static_cast<char>(0xDA)});
  bool ok = true;
  for (Part& p : parts) {
    ok = ok && p.done;
    if (ok && p.size) stream.append(p.data, p.size * 8 - (p.bp ? 8u - p.bp : 0u));
    std::free(p.data);
  }
  if (!ok) return false;
  out = std::move(stream.bytes);
  uLong adler = adler32(0L, Z_NULL, 0);
  adler = adler32_z(adler, in.data(), in.size());
  putBE32(out, static_cast<std::uint32_t>(adler));
  return true;
}

}  // namespace

// A unit of work is one byte through one of zopfli's iterations, about
// half a microsecond; a pass costs six more per byte for what it does
// besides its iterations (splitting the blocks, its caches), and some
// twenty thousand (ten milliseconds) whatever its size. Measured on icons
// and wallpapers, a pass takes between half and twice that. The budget is
// near one second plus four per MB of image data, at most ten: on the
// pictures measured, about what the time budget it replaces let zopfli
// take, and no zopfli on a filtering of over some 2.8 MB.
constexpr std::uint64_t kPassUnits = 6;
constexpr std::uint64_t kPassFixedUnits = 20'000;
constexpr std::uint64_t kUnitsPerSecond = 2'000'000;

ZopfliBudget::ZopfliBudget(std::size_t bytes)
    : total_(std::min<std::uint64_t>(10 * kUnitsPerSecond, kUnitsPerSecond + 8 * std::uint64_t{bytes})) {}

std::uint64_t ZopfliBudget::cost(std::size_t bytes, int iterations) {
  return kPassFixedUnits + std::uint64_t{bytes} * (kPassUnits + static_cast<std::uint64_t>(std::max(1, iterations)));
}

bool ZopfliBudget::take(std::uint64_t work) {
  if (work > left()) return false;
  spent_ += work;
  return true;
}

bool zopfliWithinBudget(const std::vector<std::uint8_t>& in, std::string& out, std::stop_token stop,
                        ZopfliBudget& budget, double share, platform::TaskSpreader& threads) {
  const std::uint64_t once = ZopfliBudget::cost(in.size(), 1);
  if (!budget.take(once) || !zopfliCompress(in, 1, out, stop, threads)) return false;
  // More iterations, each counted at the cost of the first pass, as many
  // as the share of what is left pays for.
  const long long more = std::min<long long>(
      15, static_cast<long long>(share * static_cast<double>(budget.left()) / static_cast<double>(once)));
  std::string better;
  if (more >= 2 && budget.take(ZopfliBudget::cost(in.size(), static_cast<int>(more))) &&
      zopfliCompress(in, static_cast<int>(more), better, stop, threads) && better.size() < out.size())
    out = std::move(better);
  return true;
}

}  // namespace trimora::images::png
