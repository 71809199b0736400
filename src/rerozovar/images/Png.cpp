#include "rerozovar/images/Png.h"

#include <png.h>
#include <zlib.h>
#include <zopfli/deflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace trimora::images {

bool RgbaImage::hasTransparency() const {
  const std::uint16_t opaque = maxValue();
  for (std::size_t i = 3; i < samples.size(); i += 4)
    if (samples[i] != opaque) return true;
  return false;
}

namespace {

std::uint32_t readBE32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void putBE32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void putBE16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// ---------------------------------------------------------------- decoding

struct DecodeContext {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::string message;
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
  if (std::uint64_t{w} * h > kMaxPngPixels) png_error(png, "the picture is too large");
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
  c->raw.resize(rowBytes * h);
  c->rows.resize(h);
  for (std::size_t y = 0; y < h; ++y) c->rows[y] = c->raw.data() + y * rowBytes;
  png_read_image(png, c->rows.data());
  // The pixels are all there; a damaged chunk after them costs nothing.
  c->complete = true;
  png_read_end(png, nullptr);
  return true;
}

// Colour chunks to carry over, and the animation chunk that forbids a rewrite.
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
    else if (type == "acTL")
      info.animated = true;
    pos += 12 + std::size_t{length};
  }
}

}  // namespace

bool decodePng(std::string_view data, RgbaImage& image, PngSourceInfo* info, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
    return fail("not PNG data");
  DecodeContext c;
  c.data = reinterpret_cast<const unsigned char*>(data.data());
  c.size = data.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, onError, onWarning);
  if (!png) return fail("out of memory");
  png_infop pinfo = png_create_info_struct(png);
  if (!pinfo) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("out of memory");
  }
  bool ok = readCore(png, pinfo, &c);
  png_destroy_read_struct(&png, &pinfo, nullptr);
  if (!ok) return fail(c.message.empty() ? "damaged PNG data" : c.message);

  image.width = c.width;
  image.height = c.height;
  image.sixteenBit = c.sixteenBit;
  const std::size_t count = std::size_t{c.width} * c.height * 4;
  image.samples.resize(count);
  if (c.sixteenBit) {
    for (std::size_t i = 0; i < count; ++i)
      image.samples[i] = static_cast<std::uint16_t>((c.raw[2 * i] << 8) | c.raw[2 * i + 1]);
  } else {
    for (std::size_t i = 0; i < count; ++i) image.samples[i] = c.raw[i];
  }
  if (info) {
    *info = std::move(c.info);
    scanChunks(data, *info);
  }
  return true;
}

namespace {

// ---------------------------------------------------------------- analysis

// A small open-addressing set of RGBA8 colours, enough for a palette.
class ColourTable {
 public:
  // Index of the colour, adding it; -1 once more than 256 colours were seen.
  int insert(std::uint32_t colour) {
    std::size_t slot = hash(colour);
    while (used_[slot]) {
      if (keys_[slot] == colour) return values_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (order.size() >= 256) return -1;
    used_[slot] = true;
    keys_[slot] = colour;
    values_[slot] = static_cast<int>(order.size());
    order.push_back(colour);
    return values_[slot];
  }
  int find(std::uint32_t colour) const {
    std::size_t slot = hash(colour);
    while (used_[slot]) {
      if (keys_[slot] == colour) return values_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
  }
  void setValue(std::uint32_t colour, int value) {
    std::size_t slot = hash(colour);
    while (used_[slot] && keys_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
    values_[slot] = value;
  }
  std::vector<std::uint32_t> order;  // colours in order of first appearance

 private:
  static constexpr std::size_t kSlots = 1024;
  static std::size_t hash(std::uint32_t c) { return (c * 2654435761u) >> 22; }
  std::array<bool, kSlots> used_{};
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<int, kSlots> values_{};
};

std::uint32_t packRgba8(std::uint16_t r, std::uint16_t g, std::uint16_t b, std::uint16_t a) {
  return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
}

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

void noteGrey(Analysis& a, unsigned v8) {
  a.fits4 = a.fits4 && v8 % 17 == 0;
  a.fits2 = a.fits2 && v8 % 85 == 0;
  a.fits1 = a.fits1 && v8 % 255 == 0;
}

Analysis analyse(const RgbaImage& img, const PngSourceInfo& info) {
  Analysis a;
  const std::uint16_t max = img.maxValue();
  const std::size_t n = img.samples.size();
  const std::uint16_t* s = img.samples.data();
  bool keyFound = false, keyConsistent = true;
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint16_t r = s[i], g = s[i + 1], b = s[i + 2], al = s[i + 3];
    if (al != max) {
      a.opaque = false;
      if (al != 0) {
        a.binaryAlpha = false;
      } else if (!keyFound) {
        keyFound = true;
        a.key[0] = r, a.key[1] = g, a.key[2] = b;
      } else if (r != a.key[0] || g != a.key[1] || b != a.key[2]) {
        keyConsistent = false;
      }
    }
    if (r != g || g != b) a.grey = false;
    if (img.sixteenBit && a.reducible16) {
      auto eq = [](std::uint16_t v) { return (v >> 8) == (v & 0xff); };
      a.reducible16 = eq(r) && eq(g) && eq(b) && eq(al);
    }
  }
  if (!img.sixteenBit) a.reducible16 = false;
  if (info.hasBackground) {
    const auto* bg = info.background;
    if (bg[0] != bg[1] || bg[1] != bg[2]) a.grey = false;
    if (img.sixteenBit)
      for (int k = 0; k < 3; ++k) a.reducible16 = a.reducible16 && (bg[k] >> 8) == (bg[k] & 0xff);
  }
  if (!a.opaque && a.binaryAlpha && keyConsistent) {
    a.keyUsable = true;
    for (std::size_t i = 0; i < n && a.keyUsable; i += 4)
      if (s[i + 3] == max && s[i] == a.key[0] && s[i + 1] == a.key[1] && s[i + 2] == a.key[2]) a.keyUsable = false;
  }
  const bool eightBitValues = !img.sixteenBit || a.reducible16;
  if (eightBitValues) {
    auto to8 = [&](std::uint16_t v) -> std::uint16_t { return img.sixteenBit ? v >> 8 : v; };
    if (a.grey) {
      // The grey values decide the smallest depth; work on distinct values only.
      std::array<bool, 256> seen{};
      for (std::size_t i = 0; i < n; i += 4)
        if (s[i + 3] == max || !a.keyUsable) seen[to8(s[i])] = true;
      if (info.hasBackground) seen[to8(info.background[0])] = true;
      for (unsigned v = 0; v < 256; ++v)
        if (seen[v]) noteGrey(a, v);
      if (a.keyUsable) {
        unsigned k = to8(a.key[0]);
        a.keyFits4 = k % 17 == 0, a.keyFits2 = k % 85 == 0, a.keyFits1 = k % 255 == 0;
      }
    }
    ColourTable table;
    a.paletteOk = true;
    std::uint32_t last = 0;
    bool haveLast = false;
    for (std::size_t i = 0; i < n; i += 4) {
      std::uint32_t c = packRgba8(to8(s[i]), to8(s[i + 1]), to8(s[i + 2]), to8(s[i + 3]));
      if (haveLast && c == last) continue;
      last = c, haveLast = true;
      if (table.insert(c) < 0) {
        a.paletteOk = false;
        break;
      }
    }
    if (a.paletteOk) a.colours = std::move(table.order);
  }
  return a;
}

// ---------------------------------------------------------------- targets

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

// A source value in the target's depth (the reductions were checked exact).
std::uint16_t toDepth(std::uint16_t v, bool sourceSixteen, int depth) {
  if (depth == 16) return v;
  unsigned v8 = sourceSixteen ? v >> 8 : v;
  if (depth == 8) return static_cast<std::uint16_t>(v8);
  return static_cast<std::uint16_t>(v8 / (255u / ((1u << depth) - 1u)));
}

int paletteDepth(std::size_t entries) {
  if (entries <= 2) return 1;
  if (entries <= 4) return 2;
  if (entries <= 16) return 4;
  return 8;
}

Target paletteTarget(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info) {
  Target t;
  t.colorType = PNG_COLOR_TYPE_PALETTE;
  // Translucent entries first keeps tRNS short.
  for (std::uint32_t c : a.colours)
    if ((c & 0xff) != 0xff) t.palette.push_back(c);
  for (std::uint32_t c : a.colours)
    if ((c & 0xff) == 0xff) t.palette.push_back(c);
  if (info.hasBackground) {
    std::uint32_t rgb = (std::uint32_t{toDepth(info.background[0], img.sixteenBit, 8)} << 24) |
                        (std::uint32_t{toDepth(info.background[1], img.sixteenBit, 8)} << 16) |
                        (std::uint32_t{toDepth(info.background[2], img.sixteenBit, 8)} << 8);
    auto it = std::find_if(t.palette.begin(), t.palette.end(),
                           [&](std::uint32_t c) { return (c & 0xffffff00u) == rgb; });
    if (it == t.palette.end() && t.palette.size() < 256) {
      t.palette.push_back(rgb | 0xff);
      it = t.palette.end() - 1;
    }
    if (it != t.palette.end()) {
      t.hasBackground = true;
      t.background[0] = static_cast<std::uint16_t>(it - t.palette.begin());
    }
  }
  t.bitDepth = paletteDepth(t.palette.size());
  return t;
}

void setBackground(Target& t, const RgbaImage& img, const PngSourceInfo& info) {
  if (!info.hasBackground) return;
  t.hasBackground = true;
  for (int k = 0; k < 3; ++k) t.background[k] = toDepth(info.background[k], img.sixteenBit, t.bitDepth);
}

int greyDepth(const Analysis& a, const RgbaImage& img, bool withKey) {
  if (img.sixteenBit && !a.reducible16) return 16;
  if (a.fits1 && (!withKey || a.keyFits1)) return 1;
  if (a.fits2 && (!withKey || a.keyFits2)) return 2;
  if (a.fits4 && (!withKey || a.keyFits4)) return 4;
  return 8;
}

Target greyTarget(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info) {
  Target t;
  const int wide = img.sixteenBit && !a.reducible16 ? 16 : 8;
  if (a.opaque) {
    t.colorType = PNG_COLOR_TYPE_GRAY;
    t.bitDepth = greyDepth(a, img, false);
  } else if (a.keyUsable && a.key[0] == a.key[1] && a.key[1] == a.key[2]) {
    t.colorType = PNG_COLOR_TYPE_GRAY;
    t.bitDepth = greyDepth(a, img, true);
    t.hasKey = true;
    t.key[0] = toDepth(a.key[0], img.sixteenBit, t.bitDepth);
  } else {
    t.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    t.bitDepth = wide;
  }
  setBackground(t, img, info);
  return t;
}

Target colourTarget(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info, bool keepAlpha) {
  Target t;
  t.bitDepth = img.sixteenBit && !a.reducible16 ? 16 : 8;
  if (keepAlpha) {
    t.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  } else if (a.opaque) {
    t.colorType = PNG_COLOR_TYPE_RGB;
  } else if (a.keyUsable) {
    t.colorType = PNG_COLOR_TYPE_RGB;
    t.hasKey = true;
    for (int k = 0; k < 3; ++k) t.key[k] = toDepth(a.key[k], img.sixteenBit, t.bitDepth);
  } else {
    t.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  }
  setBackground(t, img, info);
  return t;
}

// The colour types worth trying, best guess first.
std::vector<Target> candidates(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info,
                               bool noColorTypeReduction) {
  std::vector<Target> out;
  if (noColorTypeReduction) {
    switch (info.colorType) {
      case PNG_COLOR_TYPE_PALETTE:
        if (a.paletteOk) out.push_back(paletteTarget(a, img, info));
        break;
      case PNG_COLOR_TYPE_GRAY:
        if (a.grey && (a.opaque || a.keyUsable)) out.push_back(greyTarget(a, img, info));
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (a.grey) {
          Target t = greyTarget(a, img, info);
          t.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
          t.hasKey = false;
          t.bitDepth = img.sixteenBit && !a.reducible16 ? 16 : 8;
          setBackground(t, img, info);
          out.push_back(t);
        }
        break;
      case PNG_COLOR_TYPE_RGB:
        if (a.opaque || a.keyUsable) out.push_back(colourTarget(a, img, info, false));
        break;
      default:
        out.push_back(colourTarget(a, img, info, true));
        break;
    }
    if (out.empty()) out.push_back(colourTarget(a, img, info, true));
    return out;
  }
  Target plain = a.grey ? greyTarget(a, img, info) : colourTarget(a, img, info, false);
  if (a.paletteOk) {
    Target pal = paletteTarget(a, img, info);
    if (plain.bitsPerPixel() <= pal.bitsPerPixel()) {
      out.push_back(plain);
      out.push_back(pal);
    } else {
      out.push_back(pal);
      out.push_back(plain);
    }
  } else {
    out.push_back(plain);
  }
  return out;
}

// ---------------------------------------------------------------- scanlines

std::size_t rowBytesOf(const Target& t, std::uint32_t width) {
  return (std::size_t{width} * static_cast<std::size_t>(t.bitsPerPixel()) + 7) / 8;
}

// Unfiltered scanlines of the picture in the target's layout.
bool packRows(const RgbaImage& img, const Target& t, std::vector<std::uint8_t>& out, std::stop_token stop) {
  const std::size_t rowBytes = rowBytesOf(t, img.width);
  out.assign(rowBytes * img.height, 0);
  ColourTable table;
  if (t.colorType == PNG_COLOR_TYPE_PALETTE)
    for (std::size_t i = 0; i < t.palette.size(); ++i) {
      table.insert(t.palette[i]);
      table.setValue(t.palette[i], static_cast<int>(i));
    }
  const bool six = img.sixteenBit;
  const int depth = t.bitDepth;
  const std::uint16_t* s = img.samples.data();
  for (std::uint32_t y = 0; y < img.height; ++y) {
    if ((y & 255) == 0 && stop.stop_requested()) return false;
    std::uint8_t* row = out.data() + y * rowBytes;
    const std::uint16_t* px = s + std::size_t{y} * img.width * 4;
    if (depth < 8) {
      int shift = 8 - depth;
      std::size_t at = 0;
      for (std::uint32_t x = 0; x < img.width; ++x, px += 4) {
        unsigned v;
        if (t.colorType == PNG_COLOR_TYPE_PALETTE)
          v = static_cast<unsigned>(table.find(packRgba8(toDepth(px[0], six, 8), toDepth(px[1], six, 8),
                                                         toDepth(px[2], six, 8), toDepth(px[3], six, 8))));
        else
          v = (t.hasKey && px[3] == 0) ? t.key[0] : toDepth(px[0], six, depth);
        row[at] = static_cast<std::uint8_t>(row[at] | (v << shift));
        shift -= depth;
        if (shift < 0) {
          shift = 8 - depth;
          ++at;
        }
      }
      continue;
    }
    std::uint8_t* o = row;
    auto put = [&](std::uint16_t v) {
      if (depth == 16) *o++ = static_cast<std::uint8_t>(v >> 8);
      *o++ = static_cast<std::uint8_t>(v & 0xff);
    };
    for (std::uint32_t x = 0; x < img.width; ++x, px += 4) {
      switch (t.colorType) {
        case PNG_COLOR_TYPE_PALETTE:
          *o++ = static_cast<std::uint8_t>(table.find(packRgba8(toDepth(px[0], six, 8), toDepth(px[1], six, 8),
                                                                toDepth(px[2], six, 8), toDepth(px[3], six, 8))));
          break;
        case PNG_COLOR_TYPE_GRAY:
          put((t.hasKey && px[3] == 0) ? t.key[0] : toDepth(px[0], six, depth));
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          put(toDepth(px[0], six, depth));
          put(toDepth(px[3], six, depth));
          break;
        case PNG_COLOR_TYPE_RGB:
          if (t.hasKey && px[3] == 0) {
            put(t.key[0]), put(t.key[1]), put(t.key[2]);
          } else {
            put(toDepth(px[0], six, depth)), put(toDepth(px[1], six, depth)), put(toDepth(px[2], six, depth));
          }
          break;
        default:
          for (int k = 0; k < 4; ++k) put(toDepth(px[k], six, depth));
          break;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- filters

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

constexpr int kAdaptive = 5;
constexpr int kEntropy = 6;

// Filtered image data: each row its filter type byte and the filtered bytes.
// Strategy 0..4 uses one filter for every row; kAdaptive picks, per row, the
// filter with the smallest sum of absolute differences, kEntropy the one
// whose bytes have the least entropy.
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

// ---------------------------------------------------------------- deflate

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

using Clock = std::chrono::steady_clock;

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
                    Clock::time_point deadline) {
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
  const std::size_t threads = std::min<std::size_t>(pieces, std::max(1u, std::thread::hardware_concurrency()));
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
                        Clock::time_point deadline, double share) {
  const auto start = Clock::now();
  if (!zopfliCompress(in, 1, out, stop, deadline)) return false;
  const auto once = Clock::now() - start;
  const auto left = deadline - Clock::now();
  if (once.count() <= 0 || left.count() <= 0) return true;
  const long long more = std::min<long long>(15, static_cast<long long>(share * static_cast<double>(left.count()) /
                                                                         static_cast<double>(once.count())));
  std::string better;
  if (more >= 2 && zopfliCompress(in, static_cast<int>(more), better, stop, deadline) && better.size() < out.size())
    out = std::move(better);
  return true;
}

// ---------------------------------------------------------------- writing

void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putBE32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.append(type);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + start), out.size() - start);
  putBE32(out, static_cast<std::uint32_t>(crc));
}

std::string assemble(const Target& t, const RgbaImage& img, const PngSourceInfo& info, const std::string& idat) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBE32(ihdr, img.width);
  putBE32(ihdr, img.height);
  ihdr.push_back(static_cast<char>(t.bitDepth));
  ihdr.push_back(static_cast<char>(t.colorType));
  ihdr.append(3, '\0');
  putChunk(out, "IHDR", ihdr);
  for (const std::string& c : info.colorChunks) putChunk(out, std::string_view(c).substr(0, 4), std::string_view(c).substr(4));
  auto sample = [&](std::string& s, std::uint16_t v) { putBE16(s, v); };
  if (t.colorType == PNG_COLOR_TYPE_PALETTE) {
    std::string plte, trns;
    std::size_t lastTranslucent = 0;
    for (std::size_t i = 0; i < t.palette.size(); ++i) {
      std::uint32_t c = t.palette[i];
      plte.push_back(static_cast<char>(c >> 24));
      plte.push_back(static_cast<char>(c >> 16));
      plte.push_back(static_cast<char>(c >> 8));
      if ((c & 0xff) != 0xff) lastTranslucent = i + 1;
    }
    for (std::size_t i = 0; i < lastTranslucent; ++i) trns.push_back(static_cast<char>(t.palette[i] & 0xff));
    putChunk(out, "PLTE", plte);
    if (!trns.empty()) putChunk(out, "tRNS", trns);
    if (t.hasBackground) putChunk(out, "bKGD", std::string(1, static_cast<char>(t.background[0])));
  } else {
    const bool grey = (t.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (t.hasKey) {
      std::string trns;
      for (int k = 0; k < (grey ? 1 : 3); ++k) sample(trns, t.key[k]);
      putChunk(out, "tRNS", trns);
    }
    if (t.hasBackground) {
      std::string bkgd;
      for (int k = 0; k < (grey ? 1 : 3); ++k) sample(bkgd, t.background[k]);
      putChunk(out, "bKGD", bkgd);
    }
  }
  const std::size_t maxChunk = std::size_t{1} << 30;
  for (std::size_t pos = 0; pos < idat.size() || pos == 0; pos += maxChunk) {
    putChunk(out, "IDAT", std::string_view(idat).substr(pos, std::min(maxChunk, idat.size() - pos)));
    if (idat.empty()) break;
  }
  putChunk(out, "IEND", {});
  return out;
}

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
    const std::size_t workers =
        std::min({trials.size(), byMemory, static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency()))});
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
        if (filtered(pick->target, pick->filter, in) && zopfliWithinBudget(in, z, stop, deadline, share) &&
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
