#pragma once
// The stages of the PNG recompression (Png.h), one file each: decode
// (PngDecode.cpp), reduce (the colour types and bit depths a picture can
// take without losing a sample, PngReduce.cpp), filter (PngFilter.cpp),
// deflate (PngDeflate.cpp) and write (PngWrite.cpp). optimizePng (Png.cpp)
// runs the trials through them.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "rerozovar/images/Png.h"

namespace trimora::images::png {

inline std::uint32_t readBE32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void putBE32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

inline void putBE16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// ---------------------------------------------------------------- reduce

struct Analysis {
  bool opaque = true;
  bool grey = true;
  bool reducible16 = true;  // every 16-bit sample has equal bytes
  bool binaryAlpha = true;
  bool keyUsable = false;   // one colour, found only in transparent pixels, stands for them all
  std::uint16_t key[3] = {0, 0, 0};
  bool paletteOk = false;
  std::vector<std::uint32_t> colours;  // RGBA8, order of first appearance
  // 8-bit grey values that also fit 4, 2 and 1 bits (pixels and background)
  bool fits4 = true, fits2 = true, fits1 = true;
  bool keyFits4 = true, keyFits2 = true, keyFits1 = true;
};

Analysis analyse(const RgbaImage& img, const PngSourceInfo& info);

struct Target {
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  std::vector<std::uint32_t> palette;  // RGBA8
  bool hasKey = false;
  std::uint16_t key[3] = {0, 0, 0};  // in target units
  bool hasBackground = false;
  std::uint16_t background[3] = {0, 0, 0};  // in target units; palette: [0] is the index

  int channels() const {
    switch (colorType) {
      case PNG_COLOR_TYPE_GRAY: return 1;
      case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
      case PNG_COLOR_TYPE_RGB: return 3;
      case PNG_COLOR_TYPE_PALETTE: return 1;
      default: return 4;
    }
  }
  int bitsPerPixel() const { return channels() * bitDepth; }
};

// The colour types worth trying, best guess first.
std::vector<Target> candidates(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info,
                               bool noColorTypeReduction);

std::size_t rowBytesOf(const Target& t, std::uint32_t width);
// Unfiltered scanlines of the picture in the target's layout.
bool packRows(const RgbaImage& img, const Target& t, std::vector<std::uint8_t>& out, std::stop_token stop);

// ---------------------------------------------------------------- filter

constexpr int kAdaptive = 5;
constexpr int kEntropy = 6;

// Filtered image data: each row its filter type byte and the filtered bytes.
// Strategy 0..4 uses one filter for every row; kAdaptive picks, per row, the
// filter with the smallest sum of absolute differences, kEntropy the one
// whose bytes have the least entropy.
bool filterImage(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 int strategy, std::vector<std::uint8_t>& out, std::stop_token stop);
// Every strategy's filtered data at once (out[s] as filterImage gives it
// for strategy s), each filter worked out once per row.
constexpr int kStrategies = 7;
bool filterEvery(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                 std::vector<std::uint8_t> (&out)[kStrategies], std::stop_token stop);
// The same for the rows from firstRow up to endRow only, into out[0] to
// out[kStrategies - 1] made ready for every row: a row depends on no row
// but the one above it, so pieces of a picture are filtered side by side.
bool filterEveryRows(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t firstRow,
                     std::uint32_t endRow, std::size_t bpp, std::vector<std::uint8_t>* out, std::stop_token stop);

// What a stream reads: filtered image data, a piece at a time.
class FilteredInput {
 public:
  // A whole filtered copy, read in pieces.
  explicit FilteredInput(const std::vector<std::uint8_t>& filtered);
  // The rows of raw filtered with the strategy as the stream reads them, the
  // bytes filterImage gives: the stream needs no copy of the whole picture.
  FilteredInput(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height, std::size_t bpp,
                int strategy);
  FilteredInput(const FilteredInput&) = delete;
  FilteredInput& operator=(const FilteredInput&) = delete;
  ~FilteredInput();

  std::size_t size() const { return size_; }
  // The next piece, empty after the last one.
  std::span<const std::uint8_t> next();
  // A digest of the bytes read so far: the same bytes give the same digest
  // whichever way they were made.
  std::uint64_t digest() const;

 private:
  struct Rows;
  void mix(std::span<const std::uint8_t> piece);
  const std::vector<std::uint8_t>* whole_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;
  std::unique_ptr<Rows> rows_;
  std::uint64_t hash_;
  std::uint8_t tail_[8] = {};  // bytes of a word the next piece completes
  std::size_t tailBytes_ = 0;
};

// ---------------------------------------------------------------- deflate

// One way of running zlib over the filtered image data.
struct DeflateSetting {
  int level = 9;
  int memLevel = 9;  // also sets the block length: smaller ends blocks sooner
  int strategy = 0;  // Z_DEFAULT_STRATEGY
  int chain = 0;     // longest hash chain searched; 0: the level's own
};

// A zlib stream kept for reuse from compression to compression (reset,
// not made anew: a new one costs more than deflating a small picture).
// It keeps its memory level for life and is made again for another one;
// level, strategy and chain can change on a reset stream before it has
// seen any input.
class KeptZlibStream {
 public:
  // windowBits as deflateInit2 takes them (negative: raw deflate).
  explicit KeptZlibStream(int windowBits) : windowBits_(windowBits) {}
  KeptZlibStream(const KeptZlibStream&) = delete;
  KeptZlibStream& operator=(const KeptZlibStream&) = delete;
  ~KeptZlibStream();

  // The stream, reset and set for the setting; nullptr when zlib refused.
  z_stream* ready(const DeflateSetting& setting);
  int memLevel() const { return memLevel_; }

 private:
  z_stream z_{};
  int windowBits_;
  int memLevel_ = 0;  // of the stream made; 0: none
};

// A zlib stream that one thread reuses from compression to compression,
// with its output buffer.
class Deflater {
 public:
  Deflater() = default;
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater();

  enum class Outcome { Done, OverLimit, Stopped, Failed };
  // Compresses in with the setting; Done leaves the zlib stream in out, the
  // same bytes a stream made anew for the setting gives. With a limit the
  // work ends with OverLimit as soon as the stream and the besides bytes the
  // file needs with it come to more than *limit; the limit is read again as
  // the work goes on, so another thread may lower it meanwhile.
  Outcome compress(const std::vector<std::uint8_t>& in, const DeflateSetting& setting,
                   const std::atomic<std::size_t>* limit, std::size_t besides, std::string& out,
                   std::stop_token stop);
  Outcome compress(FilteredInput& in, const DeflateSetting& setting, const std::atomic<std::size_t>* limit,
                   std::size_t besides, std::string& out, std::stop_token stop);

 private:
  KeptZlibStream stream_{15};
  // Left unwritten until the stream fills it: of a picture's size, it costs
  // memory only for the bytes a stream comes to.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t bufferSize_ = 0;
};

// Level 9 with the strategy, as one call.
bool zlibCompress(const std::vector<std::uint8_t>& in, int strategy, std::string& out, std::stop_token stop);
// The work zopfli may do for one picture, counted by what it is given
// (bytes and iterations), never by the time it takes: the same picture
// gets the same passes, so the same file, on every machine, under any load
// and on any number of threads.
class ZopfliBudget {
 public:
  // For a picture of bytes of image data.
  explicit ZopfliBudget(std::size_t bytes);
  // The work of one pass over bytes with that many iterations.
  static std::uint64_t cost(std::size_t bytes, int iterations);
  std::uint64_t left() const { return total_ - spent_; }
  // Takes the work when that much is left.
  bool take(std::uint64_t work);

 private:
  std::uint64_t total_;
  std::uint64_t spent_ = 0;
};
// Zopfli within the budget: one iteration when the budget has room for
// it, then a pass of more iterations with share of what is left. Its
// pieces are compressed side by side on the threads. False when the budget
// had no room or a stop came.
bool zopfliWithinBudget(const std::vector<std::uint8_t>& in, std::string& out, std::stop_token stop,
                        ZopfliBudget& budget, double share, platform::TaskSpreader& threads);

// ---------------------------------------------------------------- pieces

// A filtering cut into pieces of whole rows, each deflated on its own (by
// libdeflate, which deflates a whole buffer at a time): the pieces of one
// picture go side by side on the threads, a stop is seen between pieces,
// and the pieces' streams join into one. How a picture is cut depends on
// its size only. A piece starts with no data to look back into: on the
// pictures measured that cost about a hundred bytes a piece.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
class RowPieces {
 public:
  // even: the rows shared out evenly among as many pieces as pieceBytes
  // makes, so that no piece takes much longer than another.
  RowPieces(std::size_t rowBytes, std::uint32_t height, std::size_t pieceBytes = kPieceBytes, bool even = false);
  std::size_t count() const;
  std::uint32_t first(std::size_t piece) const { return static_cast<std::uint32_t>(piece * rows_); }
  std::uint32_t end(std::size_t piece) const {
    return static_cast<std::uint32_t>(std::min<std::size_t>(height_, (piece + 1) * rows_));
  }
  std::size_t bytes(std::size_t piece) const { return (end(piece) - first(piece)) * stride_; }

 private:
  std::size_t stride_;
  std::uint32_t height_;
  std::uint32_t rows_ = 1;
};

// The rows from firstRow up to endRow filtered with the strategy, the
// bytes filterImage gives for them, into out (resized to fit).
void filterRows(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t firstRow,
                std::uint32_t endRow, std::size_t bpp, int strategy, std::vector<std::uint8_t>& out);

// Where a raw deflate stream's last block begins and where the stream
// ends, in bits, and whether it has a stored block (whose data must begin
// at a byte in the joined stream too).
struct DeflateShape {
  std::size_t lastBlock = 0;
  std::size_t end = 0;
  bool stored = false;
};
bool readDeflateShape(std::string_view stream, DeflateShape& shape);

// One piece deflated: its raw deflate stream, its shape, and the Adler-32
// and length of the data it holds.
struct DeflatedPiece {
  std::string stream;
  DeflateShape shape;
  std::uint32_t adler = 1;
  std::size_t bytes = 0;
};
// The piece's data by libdeflate at level (1 to 12). The compressors are
// the thread's own, made once. False when it fails. alone: the piece is
// the only one of its stream, whose shape need not be read.
bool deflatePiece(std::span<const std::uint8_t> data, int level, DeflatedPiece& out, bool alone = false);
// The piece's data by zlib with the setting, looking back into the
// dictionary (the data before it, at most the last 32 KB count) as one
// stream of all the data would: the pieces of one stream joined are that
// stream's size but for the blocks they end, some tens of bytes a piece.
// zlib's pieces are larger (kZlibPieceBytes): it reads its input a part
// at a time and sees a stop between parts. False when it fails or stops,
// or when tooLarge(bytes of stream so far), asked between parts, says the
// stream can no longer be of use.
constexpr std::size_t kZlibPieceBytes = std::size_t{4} << 20;
bool zlibPiece(std::span<const std::uint8_t> data, std::span<const std::uint8_t> dictionary,
               const DeflateSetting& setting, DeflatedPiece& out, std::stop_token stop,
               const std::function<bool(std::size_t)>& tooLarge = {}, bool alone = false);
// The bytes of the piece's raw deflate stream at level, 0 when it fails.
std::size_t deflatedBytes(std::span<const std::uint8_t> data, int level);
// The bytes of the zlib stream joinPieces makes of the pieces.
std::size_t joinedSize(const std::vector<DeflatedPiece>& pieces);
// A deflate bit stream (least significant bit first) put together from
// streams that end anywhere in a byte, after the bytes bytes holds already.
struct BitStream {
  std::string bytes;
  std::size_t bits = 0;  // of the stream, after the bytes it began after
  explicit BitStream(std::string before = {}) : bytes(std::move(before)), start_(bytes.size()) {}
  // The first count bits of src; bits past them in its last byte are not
  // taken.
  void append(const unsigned char* src, std::size_t count);
  // On to the next byte's first bit.
  void toByte() { bits = (bits + 7) / 8 * 8; }

 private:
  std::size_t start_;
};
// The pieces' streams, in order, as one zlib stream (their streams are
// used up).
std::string joinPieces(std::vector<DeflatedPiece>& pieces);

// ---------------------------------------------------------------- write

// The PNG file of the target's picture with its chunks and image data.
std::string assemble(const Target& t, const RgbaImage& img, const PngSourceInfo& info, const std::string& idat);

}  // namespace trimora::images::png
