// Decoding: every PNG variant through libpng, widened to RGBA, with the
// colour chunks to carry over.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "rerozovar/images/Jpeg.h"
#include "rerozovar/images/PngStages.h"

namespace trimora::images {

bool RgbaImage::hasTransparency() const {
  const std::uint16_t opaque = maxValue();
  for (std::size_t i = 3; i < samples.size(); i += 4)
    if (samples[i] != opaque) return true;
  return false;
}

bool PngSourceInfo::plainSrgb() const {
  // sRGB's gamma is near 1/2.2 and its primaries those of Rec. 709; writers
  // round them, so values within a hundredth of these count as sRGB's.
  constexpr std::uint32_t kSrgbGamma = 45455;
  constexpr std::uint32_t kSrgbChromaticities[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  auto near = [](std::uint32_t v, std::uint32_t want, std::uint32_t by) { return v + by >= want && v <= want + by; };
  bool plain = true;
  for (const std::string& c : colorChunks) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.data()) + 4;
    const std::string_view type(c.data(), 4);
    if (type == "sRGB") return true;  // it outranks gamma and primaries
    if (type == "iCCP") return false;
    if (type == "gAMA") plain = plain && c.size() == 8 && near(png::readBE32(p), kSrgbGamma, 1000);
    if (type == "cHRM") {
      plain = plain && c.size() == 36;
      for (int k = 0; k < 8 && plain; ++k) plain = near(png::readBE32(p + 4 * k), kSrgbChromaticities[k], 1000);
    }
  }
  return plain;
}

namespace {

using png::readBE32;

// The profile of an iCCP chunk's data (name, 0, method, deflated profile),
// empty when it cannot be inflated. Profiles are small; a larger one is
// not believed.
std::string inflateProfile(std::string_view chunk) {
  const std::size_t nul = chunk.find('\0');
  if (nul == std::string_view::npos || nul + 2 > chunk.size() || chunk[nul + 1] != 0) return {};
  constexpr std::size_t kMaxProfile = std::size_t{16} << 20;
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data() + nul + 2));
  z.avail_in = static_cast<uInt>(chunk.size() - nul - 2);
  int rc = Z_OK;
  while (rc == Z_OK && out.size() < kMaxProfile) {
    const std::size_t had = out.size();
    out.resize(had + 65536);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    z.avail_out = 65536;
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(out.size() - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return {};
  return out;
}

struct DecodeContext {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::string message;
  // Each row as decoded, y and its samples (RGBA, one byte each or two
  // with the high byte first), once the size is known (sized).
  std::function<void()> sized;
  std::function<void(std::uint32_t, const unsigned char*)> row;
  std::vector<unsigned char> raw;
  std::vector<png_bytep> rows;
  PngSourceInfo info;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool sixteenBit = false;
  bool complete = false;
};

void readData(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<DecodeContext*>(png_get_io_ptr(png));
  if (c->size - c->pos < n) png_error(png, "the file ends too early");
  std::memcpy(out, c->data + c->pos, n);
  c->pos += n;
}

void onError(png_structp png, png_const_charp message) {
  auto* c = static_cast<DecodeContext*>(png_get_error_ptr(png));
  if (c && message) c->message = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng asks for a chunk's whole declared length before it reads the
// chunk, and a length it finds too large only warns: a damaged length
// (up to 2 GB in a file of a few bytes) must not become an allocation. No
// buffer it needs is larger than the file or than this; a chunk it cannot
// have is passed over, anything else ends the decode as damaged.
constexpr std::size_t kMaxLibpngAllocation = 64u << 20;

png_voidp boundedMalloc(png_structp png, png_alloc_size_t n) {
  const auto* c = static_cast<const DecodeContext*>(png_get_mem_ptr(png));
  if (n > std::max(kMaxLibpngAllocation, c->size)) return nullptr;
  return std::malloc(n);
}

void plainFree(png_structp, png_voidp p) { std::free(p); }

// Everything between setjmp and a possible longjmp stays behind the context
// pointer, so no local of this frame is changed after setjmp.
bool readCore(png_structp png, png_infop pinfo, DecodeContext* c) {
  if (setjmp(png_jmpbuf(png))) return c->complete;
  png_set_read_fn(png, c, readData);
  png_set_user_limits(png, 1u << 20, 1u << 20);
  png_read_info(png, pinfo);
  png_uint_32 w = 0, h = 0;
  int depth = 0, ctype = 0, interlace = 0;
  png_get_IHDR(png, pinfo, &w, &h, &depth, &ctype, &interlace, nullptr, nullptr);
  if (PngSize{w, h}.tooLarge()) png_error(png, "the picture is too large");
  c->width = w;
  c->height = h;
  c->sixteenBit = depth == 16;
  c->info.colorType = ctype;
  c->info.bitDepth = depth;
  c->info.interlaced = interlace != PNG_INTERLACE_NONE;

  png_color_16p bg = nullptr;
  if (png_get_bKGD(png, pinfo, &bg) && bg) {
    if (ctype == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(png, pinfo, &palette, &count) && bg->index < count) {
        c->info.hasBackground = true;
        c->info.background[0] = palette[bg->index].red;
        c->info.background[1] = palette[bg->index].green;
        c->info.background[2] = palette[bg->index].blue;
      }
    } else if ((ctype & PNG_COLOR_MASK_COLOR) == 0) {
      unsigned v = bg->gray;
      if (depth < 8) v = v * 255u / ((1u << depth) - 1u);
      if (depth == 16 || v <= 255) {
        c->info.hasBackground = true;
        c->info.background[0] = c->info.background[1] = c->info.background[2] = static_cast<std::uint16_t>(v);
      }
    } else {
      c->info.hasBackground = depth == 16 || (bg->red <= 255 && bg->green <= 255 && bg->blue <= 255);
      c->info.background[0] = bg->red;
      c->info.background[1] = bg->green;
      c->info.background[2] = bg->blue;
    }
  }

  const bool hasTrns = png_get_valid(png, pinfo, PNG_INFO_tRNS) != 0;
  if (ctype == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (ctype == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (hasTrns) png_set_tRNS_to_alpha(png);
  if ((ctype & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((ctype & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns)
    png_set_filler(png, depth == 16 ? 0xffff : 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, pinfo);
  const std::size_t rowBytes = png_get_rowbytes(png, pinfo);
  if (rowBytes != std::size_t{w} * 4 * (c->sixteenBit ? 2 : 1)) png_error(png, "unexpected row layout");
  c->sized();
  if (interlace == PNG_INTERLACE_NONE) {
    // A row at a time: no copy of the whole picture besides the caller's.
    c->raw.resize(rowBytes);
    for (std::uint32_t y = 0; y < h; ++y) {
      png_read_row(png, c->raw.data(), nullptr);
      c->row(y, c->raw.data());
    }
  } else {
    c->raw.resize(rowBytes * h);
    c->rows.resize(h);
    for (std::size_t y = 0; y < h; ++y) c->rows[y] = c->raw.data() + y * rowBytes;
    png_read_image(png, c->rows.data());
    for (std::uint32_t y = 0; y < h; ++y) c->row(y, c->rows[y]);
  }
  // The pixels are all there; a damaged chunk after them costs nothing.
  c->complete = true;
  png_read_end(png, nullptr);
  return true;
}

// Colour chunks and the orientation to carry over, and the animation chunk
// that forbids a rewrite.
void scanChunks(std::string_view data, PngSourceInfo& info) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t pos = 8;
  while (pos + 12 <= data.size()) {
    std::uint32_t length = readBE32(p + pos);
    if (length > data.size() - pos - 12) break;
    std::string_view type(data.data() + pos + 4, 4);
    if (type == "IDAT") break;
    if (type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "iCCP")
      info.colorChunks.emplace_back(data.substr(pos + 4, 4 + length));
    if (type == "iCCP" && info.iccProfile.empty())
      info.iccProfile = inflateProfile(data.substr(pos + 8, length));
    else if (type == "eXIf" && info.orientation == 0)
      info.orientation = exifOrientation("Exif" + std::string(2, '\0') + std::string(data.substr(pos + 8, length)));
    else if (type == "acTL")
      info.animated = true;
    pos += 12 + std::size_t{length};
  }
}

}  // namespace

namespace {

// Decodes data, handing its rows to the context's row; false with the
// reason in c.message when it is no complete, readable PNG.
bool decodeRows(std::string_view data, DecodeContext& c) {
  if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0) {
    c.message = "not PNG data";
    return false;
  }
  c.data = reinterpret_cast<const unsigned char*>(data.data());
  c.size = data.size();
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &c, onError, onWarning, &c,
                                             boundedMalloc, plainFree);
  png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
  if (!pinfo) {
    if (png) png_destroy_read_struct(&png, nullptr, nullptr);
    c.message = "out of memory";
    return false;
  }
  const bool ok = readCore(png, pinfo, &c);
  png_destroy_read_struct(&png, &pinfo, nullptr);
  if (!ok && c.message.empty()) c.message = "damaged PNG data";
  return ok;
}

// A decoded row's sample i, widened to 16 bits as RgbaImage::sample16 does.
std::uint16_t widened(const unsigned char* row, std::size_t i, bool sixteenBit) {
  return sixteenBit ? static_cast<std::uint16_t>((row[2 * i] << 8) | row[2 * i + 1])
                    : static_cast<std::uint16_t>(row[i] * 257);
}

}  // namespace

PngSize pngHeaderSize(std::string_view data) {
  if (data.size() < 24 || data.substr(12, 4) != "IHDR") return {};
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  return {readBE32(p + 16), readBE32(p + 20)};
}

bool decodePng(std::string_view data, RgbaImage& image, PngSourceInfo* info, std::string* error) {
  DecodeContext c;
  c.sized = [&] {
    image.width = c.width;
    image.height = c.height;
    image.sixteenBit = c.sixteenBit;
    image.samples.assign(std::size_t{c.width} * c.height * 4, 0);
  };
  c.row = [&](std::uint32_t y, const unsigned char* row) {
    std::uint16_t* out = image.samples.data() + std::size_t{y} * c.width * 4;
    for (std::size_t i = 0, n = std::size_t{c.width} * 4; i < n; ++i)
      out[i] = c.sixteenBit ? widened(row, i, true) : row[i];
  };
  if (!decodeRows(data, c)) {
    if (error) *error = c.message;
    return false;
  }
  if (info) {
    *info = std::move(c.info);
    scanChunks(data, *info);
  }
  return true;
}

bool decodesTo(std::string_view data, const RgbaImage& image) {
  DecodeContext c;
  bool same = true;
  c.sized = [&] { same = c.width == image.width && c.height == image.height; };
  c.row = [&](std::uint32_t y, const unsigned char* row) {
    if (!same) return;
    const std::size_t n = std::size_t{c.width} * 4, at = std::size_t{y} * n;
    for (std::size_t i = 0; i < n && same; ++i) same = widened(row, i, c.sixteenBit) == image.sample16(at + i);
  };
  return decodeRows(data, c) && same;
}

}  // namespace trimora::images
