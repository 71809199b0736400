// Deflating: zlib with its strategies, and zopfli within a time budget.
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

Deflater::~Deflater() {
  if (memLevel_) deflateEnd(&z_);
}

Deflater::Outcome Deflater::compress(const std::vector<std::uint8_t>& in, const DeflateSetting& setting,
                                     const std::atomic<std::size_t>* limit, std::size_t besides, std::string& out,
                                     std::stop_token stop) {
  FilteredInput input(in);
  return compress(input, setting, limit, besides, out, stop);
}

Deflater::Outcome Deflater::compress(FilteredInput& in, const DeflateSetting& setting,
                                     const std::atomic<std::size_t>* limit, std::size_t besides, std::string& out,
                                     std::stop_token stop) {
  // A stream keeps its memory level for life; level and strategy can change
  // on a reset stream before it has seen any input.
  if (memLevel_ != setting.memLevel) {
    if (memLevel_) deflateEnd(&z_);
    memLevel_ = 0;
    z_ = z_stream{};
    if (deflateInit2(&z_, setting.level, Z_DEFLATED, 15, setting.memLevel, setting.strategy) != Z_OK)
      return Outcome::Failed;
    memLevel_ = setting.memLevel;
  } else if (deflateReset(&z_) != Z_OK || deflateParams(&z_, setting.level, setting.strategy) != Z_OK) {
    return Outcome::Failed;
  }
  // The chain is the only value of level 9's table a setting changes.
  if (setting.chain && deflateTune(&z_, 32, 258, 258, setting.chain) != Z_OK) return Outcome::Failed;
  // Input an earlier compression stopped short of is not this one's.
  z_.next_in = nullptr;
  z_.avail_in = 0;
  const std::size_t bound = deflateBound(&z_, in.size());
  if (bufferSize_ < bound) {
    buffer_.reset();
    buffer_ = std::make_unique_for_overwrite<unsigned char[]>(bound);
    bufferSize_ = bound;
  }
  z_.next_out = buffer_.get();
  // Input in pieces, so that a stop or a lowered limit is seen soon.
  std::size_t pos = 0;  // the input bytes given to the stream
  // Whether the stream so far is within the limit; most: the longest it may
  // grow (at most the bound).
  std::size_t most = bound;
  auto within = [&] {
    if (!limit) return true;
    const std::size_t cost = limit->load(std::memory_order_relaxed);
    if (cost < besides || z_.total_out > cost - besides) return false;
    most = std::min(bound, cost - besides);
    return true;
  };
  for (;;) {
    if (stop.stop_requested()) return Outcome::Stopped;
    if (!within()) return Outcome::OverLimit;
    if (z_.avail_in == 0 && pos < in.size()) {
      const std::span<const std::uint8_t> piece = in.next();
      z_.next_in = const_cast<Bytef*>(piece.data());
      z_.avail_in = static_cast<uInt>(piece.size());
      pos += piece.size();
    }
    // Room for one byte beyond the limit, which shows that it was passed.
    z_.avail_out = static_cast<uInt>(std::min(bound, most + 1) - z_.total_out);
    const int rc = deflate(&z_, pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && (z_.avail_out == 0 ? z_.total_out >= bound : pos == in.size() && z_.avail_in == 0))
      return Outcome::Failed;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Outcome::Failed;
  }
  if (!within()) return Outcome::OverLimit;
  out.assign(reinterpret_cast<const char*>(buffer_.get()), z_.total_out);
  return Outcome::Done;
}

bool zlibCompress(const std::vector<std::uint8_t>& in, int strategy, std::string& out, std::stop_token stop) {
  Deflater deflater;
  return deflater.compress(in, DeflateSetting{9, 9, strategy, 0}, nullptr, 0, out, stop) == Deflater::Outcome::Done;
}

namespace {

// Zopfli over the whole data in pieces compressed side by side; each piece
// still looks back into the data before it, so the result is what one
// sequential pass over the same pieces would give. A stop or the end of
// the budget is seen between pieces.
bool zopfliCompress(const std::vector<std::uint8_t>& in, int iterations, std::string& out, std::stop_token stop,
                    ZopfliBudget& budget, platform::TaskSpreader& threads) {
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
  std::atomic<bool> abandoned{false};
  threads.spread(pieces, threads.threads(), [&](std::size_t i, unsigned) {
    if (abandoned || stop.stop_requested() || budget.left().count() < 0) {
      abandoned = true;
      return;
    }
    const std::size_t start = i * piece, end = std::min(in.size(), start + piece);
    const auto began = Clock::now();
    ZopfliDeflatePart(&options, 2, i + 1 == pieces, in.data(), start, end, &parts[i].bp, &parts[i].data,
                      &parts[i].size);
    budget.spend(Clock::now() - began);
    parts[i].done = true;
  });
  BitStream stream(std::string{static_cast<char>(0x78), static_cast<char>(0xDA)});
  bool ok = !abandoned;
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

// Zopfli's speed depends on the data as much as on its size (long runs are
// slow), so a picture gets a time budget: 1 s plus 1 s per MB of image data,
// at most 10 s, shared by its trials. Each trial runs one iteration first
// and more only when that one was quick enough to leave room for them.
ZopfliBudget::ZopfliBudget(std::size_t bytes) {
  const double mb = static_cast<double>(bytes) / (1 << 20);
  total_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(10.0, 1.0 + mb)));
}

bool zopfliWithinBudget(const std::vector<std::uint8_t>& in, std::string& out, std::stop_token stop,
                        ZopfliBudget& budget, double share, platform::TaskSpreader& threads) {
  const auto before = budget.spent();
  if (!zopfliCompress(in, 1, out, stop, budget, threads)) return false;
  const auto once = budget.spent() - before;
  const auto left = budget.left();
  if (once.count() <= 0 || left.count() <= 0) return true;
  const long long more = std::min<long long>(15, static_cast<long long>(share * static_cast<double>(left.count()) /
                                                                         static_cast<double>(once.count())));
  std::string better;
  if (more >= 2 && zopfliCompress(in, static_cast<int>(more), better, stop, budget, threads) &&
      better.size() < out.size())
    out = std::move(better);
  return true;
}

}  // namespace trimora::images::png
