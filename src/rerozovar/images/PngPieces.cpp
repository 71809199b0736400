// Deflating in pieces: each piece of a filtering deflated on its own with
// libdeflate, and the pieces' streams joined into one zlib stream.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

RowPieces::RowPieces(std::size_t rowBytes, std::uint32_t height, std::size_t pieceBytes, bool even)
    : stride_(rowBytes + 1),
      height_(height),
      rows_(static_cast<std::uint32_t>(std::clamp<std::size_t>(pieceBytes / stride_, 1, std::max<std::uint32_t>(1, height)))) {
  if (even && height_) rows_ = (height_ + static_cast<std::uint32_t>(count()) - 1) / static_cast<std::uint32_t>(count());
}

std::size_t RowPieces::count() const { return height_ ? (height_ + rows_ - 1) / rows_ : 1; }

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A thread's compressors, kept while the thread lives: one of the
// thorough levels (10 to 12) takes some megabytes, and making it anew for
// every small picture would cost more than its work. A thread keeps one
// of the quick levels and one of the thorough ones, for the level it used
// last.
libdeflate_compressor* compressorFor(int level) {
  struct Kept {
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    int level = 0;
  };
  thread_local Kept kept[2];
  level = std::clamp(level, 1, 12);
  Kept& k = kept[level >= 10 ? 1 : 0];
  if (k.level != level) {
    k.compressor.reset();
    k.compressor.reset(libdeflate_alloc_compressor(level));
    k.level = k.compressor ? level : 0;
  }
  return k.compressor.get();
}

// A thread's buffer for the stream it makes, of the largest size asked so
// far. It is left unwritten but for the bytes a stream comes to, so it
// costs memory only for those (a buffer made for each stream costs its
// whole size: the worst case of a piece's stream, as large as the piece),
// and the stream is copied out at its own size.
unsigned char* scratchFor(std::size_t bytes) {
  struct Scratch {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
  };
  thread_local Scratch s;
  if (s.size < bytes) {
    s.data.reset();
    s.data.reset(new unsigned char[bytes]);
    s.size = bytes;
  }
  return s.data.get();
}

// A deflate stream read bit by bit, least significant bit first.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  bool bits(unsigned n, unsigned& value) {
    if (pos_ + n > data_.size() * 8) return false;
    value = 0;
    for (unsigned i = 0; i < n; ++i, ++pos_)
      value |= ((static_cast<unsigned char>(data_[pos_ / 8]) >> (pos_ % 8)) & 1u) << i;
    return true;
  }
  bool bit(unsigned& value) { return bits(1, value); }
  void toByte() { pos_ = (pos_ + 7) / 8 * 8; }
  bool skipBytes(std::size_t n) {
    if (pos_ / 8 + n > data_.size()) return false;
    pos_ += n * 8;
    return true;
  }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// A canonical Huffman code, decoded a bit at a time.
struct Code {
  std::array<std::uint16_t, 16> count{};
  std::array<std::uint16_t, 320> symbol{};
  bool make(const std::uint8_t* lengths, unsigned n) {
    count.fill(0);
    for (unsigned i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    std::array<std::uint16_t, 16> offset{};
    for (unsigned len = 1; len < 15; ++len) offset[len + 1] = static_cast<std::uint16_t>(offset[len] + count[len]);
    for (unsigned i = 0; i < n; ++i)
      if (lengths[i]) symbol[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
    return true;
  }
  bool decode(BitReader& in, unsigned& value) const {
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len < 16; ++len) {
      unsigned b;
      if (!in.bit(b)) return false;
      code |= static_cast<int>(b);
      const int n = count[len];
      if (code - n < first) {
        value = symbol[static_cast<std::size_t>(index + (code - first))];
        return true;
      }
      index += n;
      first += n;
      first <<= 1;
      code <<= 1;
    }
    return false;
  }
};

bool readCodes(BitReader& in, Code& lit, Code& dist) {
  unsigned hlit, hdist, hclen;
  if (!in.bits(5, hlit) || !in.bits(5, hdist) || !in.bits(4, hclen)) return false;
  hlit += 257, hdist += 1, hclen += 4;
  if (hlit > 286 || hdist > 30) return false;
  static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::uint8_t lengths[320] = {};
  for (unsigned i = 0; i < hclen; ++i) {
    unsigned v;
    if (!in.bits(3, v)) return false;
    lengths[order[i]] = static_cast<std::uint8_t>(v);
  }
  Code lengthCode;
  lengthCode.make(lengths, 19);
  std::fill(std::begin(lengths), std::end(lengths), 0);
  for (unsigned i = 0; i < hlit + hdist;) {
    unsigned sym, extra, repeat;
    std::uint8_t value = 0;
    if (!lengthCode.decode(in, sym)) return false;
    if (sym < 16) {
      lengths[i++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    if (sym == 16) {
      if (i == 0 || !in.bits(2, extra)) return false;
      value = lengths[i - 1], repeat = 3 + extra;
    } else if (sym == 17) {
      if (!in.bits(3, extra)) return false;
      repeat = 3 + extra;
    } else {
      if (!in.bits(7, extra)) return false;
      repeat = 11 + extra;
    }
    if (i + repeat > hlit + hdist) return false;
    while (repeat--) lengths[i++] = value;
  }
  lit.make(lengths, hlit);
  dist.make(lengths + hlit, hdist);
  return true;
}

bool skipSymbols(BitReader& in, const Code& lit, const Code& dist) {
  for (;;) {
    unsigned sym, extra;
    if (!lit.decode(in, sym)) return false;
    if (sym < 256) continue;
    if (sym == 256) return true;
    const unsigned i = sym - 257;
    if (i >= 29) return false;
    const unsigned lengthBits = i < 8 || i == 28 ? 0 : (i - 4) / 4;
    if (!in.bits(lengthBits, extra) || !dist.decode(in, sym) || sym >= 30) return false;
    if (!in.bits(sym < 4 ? 0 : (sym - 2) / 2, extra)) return false;
  }
}

}  // namespace

bool readDeflateShape(std::string_view stream, DeflateShape& shape) {
  BitReader in(stream);
  shape = DeflateShape{};
  for (unsigned final = 0; !final;) {
    shape.lastBlock = in.pos();
    unsigned type;
    if (!in.bit(final) || !in.bits(2, type)) return false;
    if (type == 0) {
      shape.stored = true;
      in.toByte();
      unsigned len, nlen;
      if (!in.bits(16, len) || !in.bits(16, nlen) || (len ^ 0xffffu) != nlen || !in.skipBytes(len)) return false;
    } else if (type == 1) {
      static const auto fixed = [] {
        std::pair<Code, Code> codes;
        std::uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        codes.first.make(lengths, 288);
        std::fill(lengths, lengths + 30, 5);
        codes.second.make(lengths, 30);
        return codes;
      }();
      if (!skipSymbols(in, fixed.first, fixed.second)) return false;
    } else if (type == 2) {
      Code lit, dist;
      if (!readCodes(in, lit, dist) || !skipSymbols(in, lit, dist)) return false;
    } else {
      return false;
    }
  }
  shape.end = in.pos();
  return true;
}

namespace {

// The piece's stream made, its Adler-32 and length, and its shape: read
// from the stream, or for a piece alone (nothing is joined to it) the
// whole stream, its last bits the padding of its last byte.
bool finishPiece(std::span<const std::uint8_t> data, const unsigned char* stream, std::size_t n, bool alone,
                 DeflatedPiece& out) {
  out.stream.assign(reinterpret_cast<const char*>(stream), n);  // kept until the pieces are joined
  out.adler = static_cast<std::uint32_t>(adler32_z(1, data.data(), data.size()));
  out.bytes = data.size();
  if (!alone) return readDeflateShape(out.stream, out.shape);
  out.shape = DeflateShape{0, 8 * n, false};
  return true;
}

// A thread's raw zlib streams, one for memory level 9 and one for the
// others, kept while the thread lives and reset for each piece.
z_stream* zlibStreamFor(const DeflateSetting& setting) {
  thread_local KeptZlibStream kept[2]{KeptZlibStream(-15), KeptZlibStream(-15)};
  return kept[setting.memLevel == 9 ? 1 : 0].ready(setting);
}

}  // namespace

bool deflatePiece(std::span<const std::uint8_t> data, int level, DeflatedPiece& out, bool alone) {
  libdeflate_compressor* c = compressorFor(level);
  if (!c) return false;
  const std::size_t bound = libdeflate_deflate_compress_bound(c, data.size());
  unsigned char* buffer = scratchFor(bound);
  const std::size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), buffer, bound);
  return n && finishPiece(data, buffer, n, alone, out);
}

bool zlibPiece(std::span<const std::uint8_t> data, std::span<const std::uint8_t> dictionary,
               const DeflateSetting& setting, DeflatedPiece& out, std::stop_token stop,
               const std::function<bool(std::size_t)>& tooLarge, bool alone) {
  z_stream* stream = zlibStreamFor(setting);
  if (!stream) return false;
  z_stream& z = *stream;
  if (!dictionary.empty() &&
      deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK)
    return false;
  const std::size_t bound = deflateBound(&z, data.size());
  unsigned char* buffer = scratchFor(bound);
  z.next_out = buffer;
  z.avail_out = static_cast<uInt>(bound);
  // The input a part at a time, so that a stop is seen soon.
  constexpr std::size_t kPart = 64 << 10;
  for (std::size_t at = 0;; at += kPart) {
    if (stop.stop_requested() || (tooLarge && at && tooLarge(z.total_out))) return false;
    const std::size_t n = std::min(kPart, data.size() - at);
    z.next_in = const_cast<Bytef*>(data.data() + at);
    z.avail_in = static_cast<uInt>(n);
    const bool last = at + n == data.size();
    const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    if (last) {
      if (rc != Z_STREAM_END) return false;
      break;
    }
    if (rc != Z_OK || z.avail_in) return false;
  }
  return finishPiece(data, buffer, z.total_out, alone, out);
}

std::size_t deflatedBytes(std::span<const std::uint8_t> data, int level) {
  libdeflate_compressor* c = compressorFor(level);
  if (!c) return 0;
  const std::size_t bound = libdeflate_deflate_compress_bound(c, data.size());
  return libdeflate_deflate_compress(c, data.data(), data.size(), scratchFor(bound), bound);
}

// Pieces after the first may begin anywhere in a byte; one with a stored
// block is put after an empty stored block, which ends at a byte's end,
// so that its own stored blocks stay where their lengths say.
std::size_t joinedBits(const DeflatedPiece& piece, std::size_t bitsBefore) {
  const std::size_t align = piece.shape.stored && bitsBefore % 8 ? (bitsBefore + 3 + 7) / 8 * 8 + 32 - bitsBefore : 0;
  return align + piece.shape.end;
}

std::size_t joinedSize(const std::vector<DeflatedPiece>& pieces) {
  std::size_t bits = 0;
  for (const DeflatedPiece& p : pieces) bits += joinedBits(p, bits);
  return 2 + (bits + 7) / 8 + 4;
}

void BitStream::append(const unsigned char* src, std::size_t count) {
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
  bytes.resize(start_ + (bits + 7) / 8);
  // Bits past the end of what was put are not the stream's.
  if (bits % 8) bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) & ((1u << (bits % 8)) - 1));
}

std::string joinPieces(std::vector<DeflatedPiece>& pieces) {
  std::string header{static_cast<char>(0x78), static_cast<char>(0xDA)};
  header.reserve(joinedSize(pieces));
  BitStream out(std::move(header));
  std::uint32_t adler = 1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    DeflatedPiece& p = pieces[i];
    if (p.shape.stored && out.bits % 8) {
      // An empty stored block, not the last: three bits, then its lengths
      // from the next byte on.
      static const unsigned char empty = 0;
      out.append(&empty, 3);
      out.toByte();
      static const unsigned char lengths[4] = {0x00, 0x00, 0xff, 0xff};
      out.append(lengths, 32);
    }
    // Every piece but the last goes on after its last block.
    if (i + 1 < pieces.size())
      p.stream[p.shape.lastBlock / 8] = static_cast<char>(static_cast<unsigned char>(p.stream[p.shape.lastBlock / 8]) &
                                                          ~(1u << (p.shape.lastBlock % 8)));
    out.append(reinterpret_cast<const unsigned char*>(p.stream.data()), p.shape.end);
    adler = static_cast<std::uint32_t>(adler32_combine(adler, p.adler, static_cast<z_off_t>(p.bytes)));
    p.stream = {};
  }
  putBE32(out.bytes, adler);
  return std::move(out.bytes);
}

}  // namespace trimora::images::png
