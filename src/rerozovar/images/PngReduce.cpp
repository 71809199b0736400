// Reducing: what the picture's samples allow (grey, opaque, a palette,
// fewer bits), the colour types to try, and the scanlines in each.
#include <algorithm>
#include <array>

#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

namespace {

// A small open-addressing set of RGBA8 colours, enough for a palette.
class ColourTable {
 public:
  // Index of the colour, adding it; -1 once more than 256 colours were seen.
  int insert(std::uint32_t colour) {
    std::size_t slot = hash(colour);
    // Probing ends at a match or a free slot. A free slot is certain because at most 256 of the
    // 1024 slots are ever marked used.
    while (used_[slot]) {
      if (keys_[slot] == colour) return values_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    // Checked after the lookup, so a full table still returns the index of a colour it holds; the
    // 257th distinct colour gets -1 and changes nothing.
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
  // Replaces the index that insert gave. The colour must already be in the table: for an absent
  // one the slot stays unmarked, and find still returns -1.
  void setValue(std::uint32_t colour, int value) {
    std::size_t slot = hash(colour);
    while (used_[slot] && keys_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
    values_[slot] = value;
  }
  std::vector<std::uint32_t> order;  // colours in order of first appearance

 private:
  // Must stay a power of two, since probing wraps with a mask, and must match the shift in hash,
  // which keeps the top 10 of 32 bits (0 to 1023).
  static constexpr std::size_t kSlots = 1024;
  static std::size_t hash(std::uint32_t c) { return (c * 2654435761u) >> 22; }
  std::array<bool, kSlots> used_{};
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<int, kSlots> values_{};
};

// Each argument must already fit 8 bits, or it spills into its neighbour. Red 0x12, green 0x34,
// blue 0x56 and alpha 0xff give 0x123456ff; paletteTarget relies on alpha being the low byte.
std::uint32_t packRgba8(std::uint16_t r, std::uint16_t g, std::uint16_t b, std::uint16_t a) {
  return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
}

// A grey fits a depth when it is a multiple of 255 divided by that depth's largest value: 17, 85
// or 255. For example 170 is 10 * 17 and 2 * 85, so it fits 4 and 2 bits but not 1. One misfit
// clears a flag for good.
void noteGrey(Analysis& a, unsigned v8) {
  a.fits4 = a.fits4 && v8 % 17 == 0;
  a.fits2 = a.fits2 && v8 % 85 == 0;
  a.fits1 = a.fits1 && v8 % 255 == 0;
}

}  // namespace

// The first pass clears flags as pixels disprove them. The later steps build on its results in
// order: the key check needs the alpha flags, the grey depths need the key, and the palette needs
// to know whether 8 bits are enough.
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
      // A key can make a pixel fully transparent or leave it opaque, so any alpha in between rules
      // it out.
      if (al != 0) {
        a.binaryAlpha = false;
      } else if (!keyFound) {
        keyFound = true;
        // The first fully transparent pixel proposes its colour as the key; a later one of another
        // colour ends the chance of a key.
        a.key[0] = r, a.key[1] = g, a.key[2] = b;
      } else if (r != a.key[0] || g != a.key[1] || b != a.key[2]) {
        keyConsistent = false;
      }
    }
    if (r != g || g != b) a.grey = false;
    if (img.sixteenBit && a.reducible16) {
      auto eq = [](std::uint16_t v) { return (v >> 8) == (v & 0xff); };
      // Equal bytes mean the sample is its high byte times 257, so 0xabab shrinks to 0xab and
      // expands back exactly, while 0x1234 would not.
      a.reducible16 = eq(r) && eq(g) && eq(b) && eq(al);
    }
  }
  // The flag starts true and the loop leaves it alone for 8-bit pictures, so it is cleared here:
  // true then means a 16-bit picture that can be halved.
  if (!img.sixteenBit) a.reducible16 = false;
  // The background is stored in the picture's own colour type and depth, so it has to pass the
  // same tests as the pixels.
  if (info.hasBackground) {
    const auto* bg = info.background;
    if (bg[0] != bg[1] || bg[1] != bg[2]) a.grey = false;
    if (img.sixteenBit)
      for (int k = 0; k < 3; ++k) a.reducible16 = a.reducible16 && (bg[k] >> 8) == (bg[k] & 0xff);
  }
  // A colour profile stays valid only on colour pixels, a grey one only on
  // grey pixels: a reader drops a profile of the other kind, and with it the
  // colours it describes.
  if (info.iccSpace() == "RGB ") a.grey = false;
  if (!a.opaque && a.binaryAlpha && keyConsistent) {
    a.keyUsable = true;
    // A key hides every pixel of its colour, so one opaque pixel with the same colour makes it
    // unusable.
    for (std::size_t i = 0; i < n && a.keyUsable; i += 4)
      if (s[i + 3] == max && s[i] == a.key[0] && s[i + 1] == a.key[1] && s[i + 2] == a.key[2]) a.keyUsable = false;
  }
  const bool eightBitValues = !img.sixteenBit || a.reducible16;
  if (eightBitValues) {
    auto to8 = [&](std::uint16_t v) -> std::uint16_t { return img.sixteenBit ? v >> 8 : v; };
    if (a.grey) {
      // The grey values decide the smallest depth; work on distinct values only.
      std::array<bool, 256> seen{};
      // With a usable key, transparent pixels are left out here, because they are all the key
      // colour and its fit is recorded separately below.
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
      // Runs of one colour skip the table lookup.
      if (haveLast && c == last) continue;
      last = c, haveLast = true;
      if (table.insert(c) < 0) {
        a.paletteOk = false;
        break;
      }
    }
    if (a.paletteOk) a.colours = std::move(table.order);
  }
  // In PNG a palette picture counts as colour, so a grey profile rules it out. This has to follow
  // the block above, which sets paletteOk.
  if (info.iccSpace() == "GRAY") {
    a.paletteOk = false;
    a.colours.clear();
  }
  return a;
}

namespace {

// A source value in the target's depth (the reductions were checked exact).
std::uint16_t toDepth(std::uint16_t v, bool sourceSixteen, int depth) {
  if (depth == 16) return v;
  unsigned v8 = sourceSixteen ? v >> 8 : v;
  if (depth == 8) return static_cast<std::uint16_t>(v8);
  // The divisor is 17, 85 or 255 for 4, 2 or 1 bits: 170 becomes 10 at 4 bits and 2 at 2 bits. The
  // division is exact only for values that passed the fit tests.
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
  // Opaque entries follow, and both loops keep the order of first appearance. tRNS may stop after
  // the last translucent entry, as a reader takes the rest as opaque.
  for (std::uint32_t c : a.colours)
    if ((c & 0xff) == 0xff) t.palette.push_back(c);
  // A palette picture names its background by index, so the colour needs an entry. Any entry with
  // the same RGB serves, whatever its alpha; if none matches and all 256 are taken, the target has
  // no background.
  if (info.hasBackground) {
    std::uint32_t rgb = (std::uint32_t{toDepth(info.background[0], img.sixteenBit, 8)} << 24) |
                        (std::uint32_t{toDepth(info.background[1], img.sixteenBit, 8)} << 16) |
                        (std::uint32_t{toDepth(info.background[2], img.sixteenBit, 8)} << 8);
    auto it = std::find_if(t.palette.begin(), t.palette.end(),
                           [&](std::uint32_t c) { return (c & 0xffffff00u) == rgb; });
    if (it == t.palette.end() && t.palette.size() < 256) {
      t.palette.push_back(rgb | 0xff);
      // push_back may move the storage, so the iterator is taken afresh.
      it = t.palette.end() - 1;
    }
    if (it != t.palette.end()) {
      t.hasBackground = true;
      t.background[0] = static_cast<std::uint16_t>(it - t.palette.begin());
    }
  }
  // Worked out after the background may have added an entry: 16 colours plus one make 17, which
  // need 8 bits instead of 4.
  t.bitDepth = paletteDepth(t.palette.size());
  return t;
}

// The target's bitDepth must be final before this call, as the background is scaled to it.
void setBackground(Target& t, const RgbaImage& img, const PngSourceInfo& info) {
  if (!info.hasBackground) return;
  t.hasBackground = true;
  for (int k = 0; k < 3; ++k) t.background[k] = toDepth(info.background[k], img.sixteenBit, t.bitDepth);
}

// The 16-bit test comes first because the fit flags keep their initial true when the values need
// 16 bits. With a key, pixels and key must both fit: pixels 0 and 255 with key 51 need 4 bits,
// since 51 is a multiple of 17 but not of 85.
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
    // PNG allows grey with alpha at 8 or 16 bits only, so the smaller grey depths do not apply.
    t.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    t.bitDepth = wide;
  }
  setBackground(t, img, info);
  return t;
}

Target colourTarget(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info, bool keepAlpha) {
  Target t;
  t.bitDepth = img.sixteenBit && !a.reducible16 ? 16 : 8;
  // keepAlpha holds the alpha channel even when the picture is opaque or a key would do.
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

}  // namespace

std::vector<Target> candidates(const Analysis& a, const RgbaImage& img, const PngSourceInfo& info,
                               bool noColorTypeReduction) {
  std::vector<Target> out;
  // The source's colour type is kept if the samples still allow it; depth, palette and key are
  // worked out anew.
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
          // greyTarget may have chosen plain grey at a small depth, so type, key and depth are
          // overridden and the background is scaled again: white is 1 at 1 bit but 255 at 8.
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
    // RGB with alpha can hold any of these pictures, so the list is not empty even when the
    // source's type no longer fits.
    if (out.empty()) out.push_back(colourTarget(a, img, info, true));
    return out;
  }
  Target plain = a.grey ? greyTarget(a, img, info) : colourTarget(a, img, info, false);
  if (a.paletteOk) {
    Target pal = paletteTarget(a, img, info);
    // Fewer bits per pixel goes first. A tie favours the plain target, which needs no palette in
    // the file.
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

std::size_t rowBytesOf(const Target& t, std::uint32_t width) {
  // Rounds up to whole bytes: 10 pixels of 1 bit take 2 bytes.
  return (std::size_t{width} * static_cast<std::size_t>(t.bitsPerPixel()) + 7) / 8;
}

// The target must come from the same picture's analysis, so that its depth is exact and its
// palette holds each colour. Returns false on a stop, leaving out partly filled.
bool packRows(const RgbaImage& img, const Target& t, std::vector<std::uint8_t>& out, std::stop_token stop) {
  const std::size_t rowBytes = rowBytesOf(t, img.width);
  // The zero fill matters below 8 bits, where pixels are ORed into the row; it also leaves the
  // unused bits at a row's end zero.
  out.assign(rowBytes * img.height, 0);
  ColourTable table;
  if (t.colorType == PNG_COLOR_TYPE_PALETTE)
    for (std::size_t i = 0; i < t.palette.size(); ++i) {
      table.insert(t.palette[i]);
      // The index must be the place in t.palette, which can differ from the order of first
      // appearance in the picture.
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
      // The leftmost pixel takes the highest bits: at depth 2 the shifts run 6, 4, 2, 0, then the
      // next byte begins.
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
    // Writes one sample and moves on, high byte first at 16 bits, as PNG stores them.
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
          // Transparent pixels are written as the key, already in target units, so a reader makes
          // them transparent again.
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

}  // namespace trimora::images::png
