// Deflating: zlib with its strategies, and zopfli within a time budget.
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

bool zlibCompress(const std::vector<std::uint8_t>& in, int strategy, std::string& out, std::stop_token stop) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, strategy) != Z_OK) return false;
  out.resize(deflateBound(&z, in.size()));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const std::size_t piece = 1 << 18;
  std::size_t pos = 0;
  int rc = Z_OK;
  do {
    if (stop.stop_requested()) {
      deflateEnd(&z);
      return false;
    }
    std::size_t n = std::min(piece, in.size() - pos);
    z.next_in = const_cast<Bytef*>(in.data() + pos);
    z.avail_in = static_cast<uInt>(n);
    pos += n;
    rc = deflate(&z, pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
  } while (rc == Z_OK || (rc == Z_BUF_ERROR && pos < in.size()));
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

namespace {

// A deflate bit stream (least significant bit first) being put together.
struct BitStream {
  std::string bytes;
  std::size_t bits = 0;

  void append(const unsigned char* src, std::size_t count) {
    const unsigned shift = static_cast<unsigned>(bits % 8);
    const std::size_t n = (count + 7) / 8;
    if (shift == 0) {
      bytes.append(reinterpret_cast<const char*>(src), n);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | (src[i] << shift));
        bytes.push_back(static_cast<char>(src[i] >> (8 - shift)));
      }
    }
    bits += count;
    bytes.resize((bits + 7) / 8);
  }
};

// Zopfli over the whole data in pieces compressed side by side; each piece
// still looks back into the data before it, so the result is what one
// sequential pass over the same pieces would give. A stop or the deadline
// is seen between pieces.
bool zopfliCompress(const std::vector<std::uint8_t>& in, int iterations, std::string& out, std::stop_token stop,
                    Clock::time_point deadline, unsigned threadCount) {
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
  std::atomic<std::size_t> next{0};
  std::atomic<bool> abandoned{false};
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < pieces;) {
      if (abandoned || stop.stop_requested() || Clock::now() > deadline) {
        abandoned = true;
        return;
      }
      const std::size_t start = i * piece, end = std::min(in.size(), start + piece);
      ZopfliDeflatePart(&options, 2, i + 1 == pieces, in.data(), start, end, &parts[i].bp, &parts[i].data,
                        &parts[i].size);
      parts[i].done = true;
    }
  };
  const std::size_t threads = std::min<std::size_t>(pieces, std::max(1u, threadCount));
  {
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
  }
  BitStream stream;
  bool ok = !abandoned;
  for (Part& p : parts) {
    ok = ok && p.done;
    if (ok && p.size) stream.append(p.data, p.size * 8 - (p.bp ? 8u - p.bp : 0u));
    std::free(p.data);
  }
  if (!ok) return false;
  out.clear();
  out.push_back(static_cast<char>(0x78));
  out.push_back(static_cast<char>(0xDA));
  out += stream.bytes;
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
Clock::time_point zopfliDeadline(std::size_t bytes) {
  const double mb = static_cast<double>(bytes) / (1 << 20);
  const auto budget = std::chrono::duration<double>(std::min(10.0, 1.0 + mb));
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(budget);
}

bool zopfliWithinBudget(const std::vector<std::uint8_t>& in, std::string& out, std::stop_token stop,
                        Clock::time_point deadline, double share, unsigned threads) {
  const auto start = Clock::now();
  if (!zopfliCompress(in, 1, out, stop, deadline, threads)) return false;
  const auto once = Clock::now() - start;
  const auto left = deadline - Clock::now();
  if (once.count() <= 0 || left.count() <= 0) return true;
  const long long more = std::min<long long>(15, static_cast<long long>(share * static_cast<double>(left.count()) /
                                                                         static_cast<double>(once.count())));
  std::string better;
  if (more >= 2 && zopfliCompress(in, static_cast<int>(more), better, stop, deadline, threads) &&
      better.size() < out.size())
    out = std::move(better);
  return true;
}

}  // namespace trimora::images::png
