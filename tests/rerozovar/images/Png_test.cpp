#include "rerozovar/images/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <zlib.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>
#include <thread>

#include "rerozovar/images/ImageTestSupport.h"
#include "rerozovar/images/Jpeg.h"
#include "rerozovar/images/OldPngChoice.h"
#include "rerozovar/images/PngStages.h"

namespace trimora::images {
namespace {

using testing::noise;
using testing::PngPicture;

// Fills the packed rows from a per-pixel function giving channel values.
PngPicture pic(std::uint32_t w, std::uint32_t h, int colorType, int depth,
             const std::function<std::vector<unsigned>(std::uint32_t, std::uint32_t)>& pixel) {
  PngPicture s;
  s.width = w, s.height = h, s.colorType = colorType, s.bitDepth = depth;
  const std::size_t rb = testing::rowBytes(s);
  s.rows.assign(rb * h, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* row = s.rows.data() + y * rb;
    std::size_t bit = 0;
    for (std::uint32_t x = 0; x < w; ++x)
      for (unsigned v : pixel(x, y)) {
        if (depth < 8) {
          row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << (8 - depth - bit % 8)));
        } else if (depth == 8) {
          row[bit / 8] = static_cast<std::uint8_t>(v);
        } else {
          row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
          row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
        }
        bit += static_cast<std::size_t>(depth);
      }
  }
  return s;
}

struct Fixture {
  const char* name;
  PngPicture pic;
};

std::vector<Fixture> fixtures() {
  std::vector<Fixture> f;
  // Palette with unused and duplicate entries, and a background entry.
  {
    PngPicture s = pic(40, 30, 3, 8, [](auto x, auto y) { return std::vector<unsigned>{noise(x, y, 12) % 3 * 2}; });
    s.palette = {255, 0, 0, 9, 9, 9, 0, 255, 0, 9, 9, 9, 0, 0, 255, 255, 0, 0, 7, 7, 7};
    s.background = std::vector<std::uint16_t>{6};
    f.push_back({"palette", s});
  }
  {
    PngPicture s = pic(33, 17, 3, 4, [](auto x, auto y) { return std::vector<unsigned>{(x * y) % 5}; });
    s.palette = {0, 0, 0, 255, 255, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    s.paletteAlpha = {0, 128, 255, 255, 64};
    f.push_back({"palette with tRNS", s});
  }
  f.push_back({"grey 8", pic(50, 20, 0, 8, [](auto x, auto y) { return std::vector<unsigned>{(x * 5 + y) % 256}; })});
  f.push_back({"grey 8 in 2-bit steps",
               pic(64, 40, 0, 8, [](auto x, auto y) { return std::vector<unsigned>{noise(x, y, 11) % 4 * 85}; })});
  f.push_back({"grey 2", pic(13, 5, 0, 2, [](auto x, auto y) { return std::vector<unsigned>{(x ^ y) & 3}; })});
  {
    PngPicture s = pic(20, 20, 0, 8, [](auto x, auto y) { return std::vector<unsigned>{x < 5 ? 7u : (x + y) * 3 % 256}; });
    s.transparentColour = std::vector<std::uint16_t>{7};
    s.background = std::vector<std::uint16_t>{30};
    f.push_back({"grey with tRNS", s});
  }
  f.push_back({"grey 16", pic(24, 12, 0, 16, [](auto x, auto y) { return std::vector<unsigned>{noise(x, y, 1) & 0xffff}; })});
  f.push_back({"grey 16 exact in 8",
               pic(24, 12, 0, 16, [](auto x, auto y) { return std::vector<unsigned>{((x + y) % 256) * 257}; })});
  f.push_back({"grey alpha", pic(30, 30, 4, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{x * 8 % 256, y * 8 % 256};
               })});
  f.push_back({"grey alpha opaque", pic(30, 30, 4, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{(x * 3 + y) % 256, 255};
               })});
  f.push_back({"grey alpha 16", pic(16, 16, 4, 16, [](auto x, auto y) {
                 return std::vector<unsigned>{noise(x, y, 2) & 0xffff, noise(x, y, 3) & 0xffff};
               })});
  f.push_back({"rgb photo", pic(64, 48, 2, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{(x * 4 + noise(x, y, 4) % 9) % 256, (y * 5 + noise(x, y, 5) % 9) % 256,
                                              (x + y + noise(x, y, 6) % 9) % 256};
               })});
  f.push_back({"rgb grey values", pic(40, 10, 2, 8, [](auto x, auto y) {
                 unsigned v = (x * y) % 256;
                 return std::vector<unsigned>{v, v, v};
               })});
  {
    PngPicture s = pic(20, 20, 2, 8, [](auto x, auto y) {
      return x == y ? std::vector<unsigned>{1, 2, 3} : std::vector<unsigned>{x * 12 % 256, y * 12 % 256, 77};
    });
    s.transparentColour = std::vector<std::uint16_t>{1, 2, 3};
    s.background = std::vector<std::uint16_t>{200, 100, 50};
    f.push_back({"rgb with tRNS", s});
  }
  f.push_back({"rgb 16", pic(20, 10, 2, 16, [](auto x, auto y) {
                 return std::vector<unsigned>{noise(x, y, 7) & 0xffff, x * 3000, y * 6000};
               })});
  f.push_back({"rgba opaque", pic(40, 40, 6, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{x * 6 % 256, y * 6 % 256, (x * y) % 256, 255};
               })});
  f.push_back({"rgba binary alpha, dirty transparent pixels", pic(30, 30, 6, 8, [](auto x, auto y) {
                 bool clear = (x + y) % 7 == 0;
                 return std::vector<unsigned>{x * 8 % 256, y * 8 % 256, clear ? 5u : 9u, clear ? 0u : 255u};
               })});
  f.push_back({"rgba binary alpha, one key colour", pic(30, 30, 6, 8, [](auto x, auto y) {
                 bool clear = (x + y) % 7 == 0;
                 return clear ? std::vector<unsigned>{0, 0, 0, 0} : std::vector<unsigned>{x * 8 % 256 | 1, y * 8 % 256, 9, 255};
               })});
  f.push_back({"rgba soft alpha", pic(48, 32, 6, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{noise(x, y, 8) % 256, x * 5 % 256, y * 7 % 256, (x * 5 + y) % 256};
               })});
  f.push_back({"rgba few colours", pic(48, 32, 6, 8, [](auto x, auto y) {
                 unsigned k = (x / 8 + y / 8) % 5;
                 return std::vector<unsigned>{k * 50, 255 - k * 50, 90, k == 0 ? 0u : k == 1 ? 100u : 255u};
               })});
  f.push_back({"rgba 16", pic(12, 12, 6, 16, [](auto x, auto y) {
                 return std::vector<unsigned>{noise(x, y, 9) & 0xffff, 1000u * x, 2000u * y, 65535u - 100u * x};
               })});
  {
    PngPicture s = pic(37, 29, 6, 8, [](auto x, auto y) {
      return std::vector<unsigned>{x * 7 % 256, y * 9 % 256, noise(x, y, 10) % 256, (x + y) % 3 == 0 ? 0u : 255u};
    });
    s.interlaced = true;
    f.push_back({"interlaced rgba", s});
  }
  {
    PngPicture s = pic(9, 7, 0, 1, [](auto x, auto y) { return std::vector<unsigned>{(x + y) & 1}; });
    s.interlaced = true;
    f.push_back({"interlaced grey 1", s});
  }
  f.push_back({"one colour in steps of opacity", pic(40, 30, 6, 8, [](auto x, auto y) {
                 return std::vector<unsigned>{0, 0, 0, (x * 5 + y * 3 + noise(x, y, 13) % 9) % 256};
               })});
  f.push_back({"1x1 rgba", pic(1, 1, 6, 8, [](auto, auto) { return std::vector<unsigned>{10, 20, 30, 40}; })});
  f.push_back({"1x1 grey 16", pic(1, 1, 0, 16, [](auto, auto) { return std::vector<unsigned>{12345}; })});
  return f;
}

// The promise of the lossless pass, for every variant, level and size rule;
// one test per variant, so that the variants' slow top level runs side by side.
class EveryVariant : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryVariant, KeepsEverySampleAndNeverGrows) {
  const Fixture fx = fixtures().at(GetParam());
  const std::string source = testing::writePng(fx.pic);
  auto expected = testing::referenceDecode(source);
  ASSERT_TRUE(expected) << fx.name;
  for (int level = 0; level <= 2; ++level)
    for (bool noReduction : {false, true}) {
      SCOPED_TRACE(std::string(fx.name) + " level " + std::to_string(level) + (noReduction ? " kept type" : ""));
      PngResult r = optimizePng(source, PngOptions{level, noReduction});
      ASSERT_TRUE(r.status == PngResult::Status::Optimized || r.status == PngResult::Status::NotSmaller)
          << static_cast<int>(r.status) << " " << r.error;
      EXPECT_TRUE(r.error.empty()) << r.error;
      if (r.status != PngResult::Status::Optimized) continue;
      EXPECT_LT(r.data.size(), source.size());
      auto got = testing::referenceDecode(r.data);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->width, expected->width);
      EXPECT_EQ(got->height, expected->height);
      EXPECT_TRUE(got->samples == expected->samples);
      if (noReduction) {
        EXPECT_EQ(testing::pngHeader(r.data).colorType, fx.pic.colorType);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(PngOptimizer, EveryVariant, ::testing::Range(std::size_t{0}, fixtures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (char c : std::string(fixtures().at(info.param).name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The check of a recompressed file decodes it a row at a time against the
// picture: every variant, interlaced ones too, matches its own decoding and
// the same pixels stored at 16 bits; a changed sample, another size or a
// cut file do not.
TEST(PngDecoder, DecodesToComparesRowByRow) {
  for (const Fixture& fx : fixtures()) {
    SCOPED_TRACE(fx.name);
    const std::string source = testing::writePng(fx.pic);
    RgbaImage img;
    ASSERT_TRUE(decodePng(source, img, nullptr, nullptr));
    EXPECT_TRUE(decodesTo(source, img));
    RgbaImage wide = img;
    wide.sixteenBit = true;
    for (std::size_t i = 0; i < wide.samples.size(); ++i) wide.samples[i] = img.sample16(i);
    EXPECT_TRUE(decodesTo(source, wide));
    RgbaImage changed = img;
    changed.samples.back() ^= 1;
    EXPECT_FALSE(decodesTo(source, changed));
    RgbaImage other = img;
    other.height += 1;
    other.samples.resize(other.samples.size() + std::size_t{other.width} * 4);
    EXPECT_FALSE(decodesTo(source, other));
    EXPECT_FALSE(decodesTo(source.substr(0, source.size() - 20), img));
  }
}

TEST(PngOptimizer, ReducesColourTypeBitDepthAndPalette) {
  struct Case {
    const char* name;
    int colorType, bitDepth;
  };
  const Case cases[] = {
      {"palette", 3, 2},                      // three used colours of seven entries
      {"grey 8 in 2-bit steps", 0, 2},
      {"grey 16 exact in 8", 0, 8},
      {"rgb grey values", 0, 8},
      {"rgba few colours", 3, 4},             // five colours with alpha
      {"grey alpha opaque", 0, 8},
      {"rgba binary alpha, one key colour", 2, 8},  // tRNS key instead of an alpha channel
  };
  const auto all = fixtures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = std::find_if(all.begin(), all.end(), [&](const Fixture& f) { return std::string(f.name) == c.name; });
    ASSERT_NE(it, all.end());
    PngResult r = optimizePng(testing::writePng(it->pic), PngOptions{1, false});
    ASSERT_EQ(r.status, PngResult::Status::Optimized) << r.error;
    auto h = testing::pngHeader(r.data);
    EXPECT_EQ(h.bitDepth, c.bitDepth);
    if (c.colorType == 3 || h.colorType == 3)
      EXPECT_EQ(h.colorType, c.colorType);
    else
      EXPECT_EQ(h.colorType & ~PNG_COLOR_MASK_PALETTE, c.colorType);
  }
}

TEST(PngOptimizer, DropsUnusedPaletteEntriesAndRemapsTransparencyAndBackground) {
  // 200 entries, of which the picture uses 3; the background names entry 150.
  PngPicture s = pic(60, 60, 3, 8, [](auto x, auto y) { return std::vector<unsigned>{(x + y) % 3 * 90}; });
  for (int i = 0; i < 200; ++i) s.palette.insert(s.palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), 0});
  s.paletteAlpha.assign(200, 255);
  s.paletteAlpha[90] = 0;
  s.background = std::vector<std::uint16_t>{150};
  const std::string source = testing::writePng(s);
  PngResult r = optimizePng(source, PngOptions{0, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  auto plte = testing::pngChunk(r.data, "PLTE");
  ASSERT_TRUE(plte);
  EXPECT_EQ(plte->size(), 4u * 3);  // three used colours and the background
  auto trns = testing::pngChunk(r.data, "tRNS");
  ASSERT_TRUE(trns);
  EXPECT_EQ(*trns, std::string(1, '\0'));  // the one transparent entry comes first
  auto bkgd = testing::pngChunk(r.data, "bKGD");
  ASSERT_TRUE(bkgd);
  const auto index = static_cast<unsigned char>((*bkgd)[0]);
  EXPECT_EQ(static_cast<unsigned char>((*plte)[index * 3]), 150);
  EXPECT_EQ(static_cast<unsigned char>((*plte)[index * 3 + 1]), 105);
}

TEST(PngOptimizer, KeepsColourChunksAndDropsText) {
  PngPicture s = pic(64, 64, 2, 8, [](auto x, auto y) { return std::vector<unsigned>{x * 4, y * 4, 128}; });
  s.gamma = true;
  s.icc = testing::minimalProfile();
  s.text = std::string(500, 't');
  const std::string source = testing::writePng(s);
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_EQ(testing::pngChunk(r.data, "gAMA"), testing::pngChunk(source, "gAMA"));
  EXPECT_EQ(testing::pngChunk(r.data, "iCCP"), testing::pngChunk(source, "iCCP"));
  EXPECT_FALSE(testing::pngChunk(r.data, "tEXt"));
}

// A profile is for colour or for grey pixels, and a reader drops one that
// does not fit the file's colour type, and the colours with it; the
// orientation of the source's EXIF data turns the picture as shown.
TEST(PngOptimizer, KeepsWhatTheProfileAndTheOrientationShow) {
  const PngPicture greyInColour =
      pic(64, 64, 2, 8, [](auto x, auto y) { unsigned v = noise(x, y, 3) % 200; return std::vector<unsigned>{v, v, v}; });
  // Three grey-and-alpha pairs, which a palette would hold in two bits,
  // in 16-bit samples that 8 bits hold.
  const PngPicture fewGreys = pic(64, 64, 4, 16, [](auto x, auto y) {
    unsigned k = noise(x, y, 5) % 3;
    return std::vector<unsigned>{k * 100 * 257, k == 2 ? 128u * 257 : 65535u};
  });
  const struct {
    const char* name;
    PngPicture pic;
    const char* space;
    bool colourKept;  // the colour type holds colour (a palette does)
  } cases[] = {{"colour profile on grey pixels", greyInColour, "RGB ", true},
               {"grey profile", fewGreys, "GRAY", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PngPicture s = c.pic;
    s.icc = testing::minimalProfile(c.space);
    const std::string source = testing::writePng(s);
    PngResult r = optimizePng(source, PngOptions{1, false});
    ASSERT_EQ(r.status, PngResult::Status::Optimized);
    const int type = testing::pngHeader(r.data).colorType;
    EXPECT_EQ((type & PNG_COLOR_MASK_COLOR) != 0, c.colourKept) << type;
    EXPECT_EQ(testing::pngChunk(r.data, "iCCP"), testing::pngChunk(source, "iCCP"));
    EXPECT_EQ(testing::referenceDecode(r.data)->samples, testing::referenceDecode(source)->samples);
  }

  const std::string photo = testing::writePng(greyInColour);
  for (int orientation : {1, 6, 8}) {
    SCOPED_TRACE(orientation);
    const std::string exif = orientationExif(orientation).substr(6);
    PngResult r = optimizePng(testing::withChunk(photo, "eXIf", exif), PngOptions{1, false});
    ASSERT_EQ(r.status, PngResult::Status::Optimized);
    if (orientation == 1)
      EXPECT_FALSE(testing::pngChunk(r.data, "eXIf"));  // the picture as it is: nothing to say
    else
      EXPECT_EQ(testing::pngChunk(r.data, "eXIf"), exif);
  }
}

std::string photoPng(std::uint32_t w, std::uint32_t h) {
  return testing::writePng(pic(w, h, 2, 8, [](auto x, auto y) {
    return std::vector<unsigned>{(x + noise(x, y, 1) % 7) % 256, (y + noise(x, y, 2) % 7) % 256, (x ^ y) % 256};
  }));
}

TEST(PngOptimizer, HigherLevelsNeverDoWorse) {
  const std::string source = photoPng(200, 150);
  std::size_t previous = source.size();
  for (int level = 0; level <= 2; ++level) {
    PngResult r = optimizePng(source, PngOptions{level, false});
    ASSERT_EQ(r.status, PngResult::Status::Optimized) << level;
    EXPECT_LE(r.data.size(), previous) << level;
    previous = r.data.size();
  }
}

// The file zlib's level 9 with the strategy makes of one filtering of the
// first colour type the picture is tried in, when that is the colour type
// given: what a plainer choice writes; with deflatedBytes, that many bytes
// of zlib stream instead. 0 otherwise.
// reorder, when given, puts the palette in another order first.
std::size_t fileOf(const std::string& source, int colorType, int filter, int strategy,
                   const std::function<std::size_t(const std::vector<std::uint8_t>&)>& deflatedBytes = {},
                   const std::function<void(std::vector<std::uint32_t>&)>& reorder = {}) {
  RgbaImage img;
  PngSourceInfo info;
  if (!decodePng(source, img, &info, nullptr)) return 0;
  png::Target target = png::candidates(png::analyse(img, info), img, info, false).front();
  if (reorder) reorder(target.palette);
  if (target.colorType != colorType) return 0;
  std::vector<std::uint8_t> raw, filtered;
  const std::size_t bpp = std::max(1, target.bitsPerPixel() / 8);
  std::string zlib;
  if (!png::packRows(img, target, raw, {}) ||
      !png::filterImage(raw, png::rowBytesOf(target, img.width), img.height, bpp, filter, filtered, {}) ||
      !png::zlibCompress(filtered, strategy, zlib, {}))
    return 0;
  const std::size_t file = png::assemble(target, img, info, zlib).size();
  if (!deflatedBytes) return file;
  const std::size_t deflated = deflatedBytes(filtered);
  return deflated ? file - zlib.size() + deflated : 0;
}
std::size_t zlibFileOf(const std::string& source, int colorType, int filter, int strategy = Z_DEFAULT_STRATEGY) {
  return fileOf(source, colorType, filter, strategy);
}
// The same deflated whole by libdeflate at level.
std::size_t deflatedFileOf(const std::string& source, int colorType, int filter, int level,
                           const std::function<void(std::vector<std::uint32_t>&)>& reorder = {}) {
  return fileOf(
      source, colorType, filter, Z_DEFAULT_STRATEGY,
      [&](const std::vector<std::uint8_t>& data) {
        const std::size_t bytes = png::deflatedBytes(data, level);
        return bytes ? bytes + 6 : 0;
      },
      reorder);
}

// Level 0 deflates its one trial, the adaptive filtering of an 8-bit RGB
// picture; on a diagram that shrinks to a small part of itself zlib's
// level 9 makes the smaller stream of it, and the file is never larger
// than that stream makes it.
TEST(PngOptimizer, QuickestLevelNeverLargerThanZlibOnADiagram) {
  const std::uint32_t w = 640, h = 400;
  testing::PngPicture diagram = pic(w, h, 2, 8, [](auto x, auto y) {
    if (x % 100 < 2 || y % 60 < 2) return std::vector<unsigned>{0, 0, 0};
    return std::vector<unsigned>{y % 256, y * 3 % 256, 255 - y % 200};
  });
  diagram.interlaced = true;  // so the source is not already as small
  const std::string source = testing::writePng(diagram);
  const std::size_t byZlib = zlibFileOf(source, PNG_COLOR_TYPE_RGB, png::kAdaptive);
  ASSERT_NE(byZlib, 0u);
  PngResult r = optimizePng(source, PngOptions{0, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_LE(r.data.size(), byZlib);
}

// Wide bands of a few colours that drift a little from row to row, as a
// gradient quantized to a palette: the unfiltered indices repeat far back
// in long runs, which the quick estimate finds too rarely, and rank behind
// a filtering that deflates larger in earnest. The file is never larger
// than zlib's level 9 makes of the unfiltered palette rows (before, 889
// bytes against its 776).
TEST(PngOptimizer, UnfilteredPaletteRowsTryWhateverTheirEstimate) {
  const std::uint32_t w = 400, h = 200;
  std::uint32_t state = 1;
  auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  std::vector<unsigned> line;  // colour indices, wider than the picture
  while (line.size() < 3 * w) line.insert(line.end(), 60 + next(140), next(79));
  std::vector<std::vector<unsigned>> rows(h);
  std::size_t offset = w;
  for (auto& row : rows) {
    offset = offset + next(11) - 5;
    for (int e = 0; e < 40; ++e) {
      const std::size_t i = 1 + next(static_cast<std::uint32_t>(line.size() - 2));
      line[i] = next(2) ? line[i + 1] : line[i - 1];
    }
    row.assign(line.begin() + static_cast<std::ptrdiff_t>(offset), line.begin() + static_cast<std::ptrdiff_t>(offset + w));
  }
  const std::string source = testing::writePng(pic(w, h, 6, 8, [&](auto x, auto y) {
    const unsigned q = rows[y][x];
    return std::vector<unsigned>{20 + q, 40 + q / 2, 90 + q / 3, 255};
  }));
  const std::size_t byZlib = zlibFileOf(source, PNG_COLOR_TYPE_PALETTE, 0);
  ASSERT_NE(byZlib, 0u);
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_LE(r.data.size(), byZlib);
}

// Numbers drawn below n, the same on every run from one seed.
struct Draws {
  std::uint32_t state;
  std::uint32_t operator()(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

// A terminal screenshot of a dozen colours: unfiltered palette rows that
// the estimates left out win the closer ranking, yet the trial they beat
// makes the smaller stream in earnest. The file is never larger than the
// palette's best filtering makes it at the final level (before, 7,648
// bytes against its 7,601).
TEST(PngOptimizer, UnfilteredPaletteRowsThatWinTheRankingStillMeetTheBestFilteringInEarnest) {
  Draws next{389 * 7919u};
  const std::uint32_t cw = 6 + next(4), ch = 10 + next(8), cols = 40 + next(60), lines = 10 + next(30);
  const unsigned colours = 3 + next(12);
  std::vector<std::vector<std::uint8_t>> glyphs(50 + next(40));
  for (auto& g : glyphs) {
    g.resize(cw * ch);
    for (auto& b : g) b = next(3) == 0;
  }
  std::vector<unsigned> text(cols * lines), fg(lines), bg(lines);
  for (std::uint32_t l = 0; l < lines; ++l) {
    fg[l] = next(colours);
    bg[l] = next(4) == 0 ? next(colours) : 0;
    for (std::uint32_t c = 0; c < cols;) {
      const std::uint32_t word = 1 + next(9);
      for (std::uint32_t k = 0; k < word && c < cols; ++k, ++c)
        text[l * cols + c] = 1 + next(static_cast<std::uint32_t>(glyphs.size() - 1));
      if (c < cols) text[l * cols + c++] = 0;
      if (next(5) == 0) c += next(20);
    }
  }
  std::vector<std::vector<unsigned>> palette(16);
  for (auto& p : palette) p = {next(256), next(256), next(256)};
  const std::string source = testing::writePng(pic(cw * cols, ch * lines, 2, 8, [&](auto x, auto y) {
    const std::uint32_t l = y / ch, c = x / cw;
    const unsigned g = text[l * cols + c];
    return palette[g && glyphs[g][(y % ch) * cw + x % cw] ? fg[l] : bg[l]];
  }));
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  for (int filter : {0, 1, 2, 3, 4, png::kAdaptive}) {
    SCOPED_TRACE(filter);
    const std::size_t filtered = deflatedFileOf(source, PNG_COLOR_TYPE_PALETTE, filter, 11);
    ASSERT_NE(filtered, 0u);
    EXPECT_LE(r.data.size(), filtered);
  }
}

// A diagram of boxes with edges, shades and stripes in a few dozen
// colours, 32 kB of palette scanlines: zlib's quicker level 6 picks
// another filtering for its strategies than its level 9 does best on.
// The file is never larger than the former choice (level 9 on every
// trial) made (before, 776 bytes against its 702).
TEST(PngOptimizer, PaletteDiagramKeepsTheFilteringZlibsLevel9DoesBestOn) {
  Draws next{44 * 7919u};
  const std::uint32_t w = 120 + next(200), h = 80 + next(120);
  std::vector<std::array<unsigned, 7>> boxes(5 + next(30));  // left, top, width, height, hue, tint, shading
  for (auto& b : boxes) b = {next(w), next(h), 10 + next(w / 2), 5 + next(h / 3), next(200), next(4), next(3)};
  const std::string source = testing::writePng(pic(w, h, 2, 8, [&](auto x, auto y) {
    std::vector<unsigned> c{230, 230, 230};
    for (const auto& b : boxes)
      if (x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3]) {
        const bool edge = x == b[0] || y == b[1] || x + 1 == b[0] + b[2] || y + 1 == b[1] + b[3];
        const unsigned g = b[6] == 0 ? (y - b[1]) * 40 / b[3] : b[6] == 1 ? (x - b[0]) * 3 % 17 : 0;
        c = edge ? std::vector<unsigned>{60, 60, 60}
                 : std::vector<unsigned>{b[4] + g % 50, 150 + b[5] * 20 - g % 50, 200 - b[4] / 2 + g % 40};
      }
    return c;
  }));
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  const std::string before = testing::exhaustivePng(source, false);
  ASSERT_FALSE(before.empty());
  EXPECT_LE(r.data.size(), before.size());
}

// A large gradient from opaque red to clear, one colour a row and 257 in
// all (no palette): each filtered row repeats one difference, which zlib's
// run-length strategy codes best of all. The file is never larger than
// that strategy makes of the adaptive filtering (before, 6,000 bytes
// against its 5,917).
TEST(PngOptimizer, LargeRedundantGradientTriesTheRunLengthStrategy) {
  const std::uint32_t w = 1200, h = 850;  // one zlib piece
  const std::string source = testing::writePng(pic(w, h, 6, 8, [&](auto, auto y) {
    if (y == h - 1) return std::vector<unsigned>{0, 0, 0, 0};
    return std::vector<unsigned>{255, 0, 0, 255 - y * 255 / (h - 2)};
  }));
  const std::size_t byRle = zlibFileOf(source, PNG_COLOR_TYPE_RGB_ALPHA, png::kAdaptive, Z_RLE);
  ASSERT_NE(byRle, 0u);
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_LE(r.data.size(), byRle);
}

// A black overlay whose opacity ramps smoothly across the picture, with a
// little noise, as a striped wallpaper's shading layer: its palette in the
// order the steps first appear scatters the indices of the ramp, and
// ordering by brightness changes nothing, every entry being black. The
// file is never larger than the palette in order of opacity makes at the
// final level (before, 25,083 bytes against its 22,711).
TEST(PngOptimizer, OverlayOfOneColourTriesItsPaletteInOrderOfOpacity) {
  const std::uint32_t w = 320, h = 200;
  const std::string source = testing::writePng(pic(w, h, 6, 8, [&](auto x, auto y) {
    return std::vector<unsigned>{0, 0, 0, 30 + (x + 2 * y) * 180 / (w + 2 * h) + noise(x, y, 1) % 4};
  }));
  auto byOpacity = [](std::vector<std::uint32_t>& palette) {
    std::stable_sort(palette.begin(), palette.end(), [](auto a, auto b) { return (a & 0xff) < (b & 0xff); });
  };
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  for (int filter : {0, 1, 2, 3, 4, png::kAdaptive}) {
    SCOPED_TRACE(filter);
    const std::size_t ordered = deflatedFileOf(source, PNG_COLOR_TYPE_PALETTE, filter, 11, byOpacity);
    ASSERT_NE(ordered, 0u);
    EXPECT_LE(r.data.size(), ordered);
  }
}

// Black strokes with soft edges over transparency, as line art: the
// palette in order of opacity wins the estimates, yet the order the steps
// first appear in makes the smaller stream in earnest. The file is never
// larger than that order's unfiltered rows make at the final level
// (before, 7,242 bytes against its 7,209).
TEST(PngOptimizer, LineArtOfOneColourKeepsThePaletteOrderThatDeflatesSmaller) {
  Draws next{9 * 7919u};
  const std::uint32_t w = 120 + next(200), h = 100 + next(200);
  std::vector<std::array<int, 5>> strokes(4 + next(12));  // x0, y0, x1, y1, width
  for (auto& s : strokes)
    s = {static_cast<int>(next(w)), static_cast<int>(next(h)), static_cast<int>(next(w)), static_cast<int>(next(h)),
         1 + static_cast<int>(next(4))};
  const std::string source = testing::writePng(pic(w, h, 6, 8, [&](auto x, auto y) {
    const double px = x, py = y;
    double edge = 1e9;  // distance to the nearest stroke's edge
    for (const auto& s : strokes) {
      const double dx = s[2] - s[0], dy = s[3] - s[1];
      const double t = std::clamp(((px - s[0]) * dx + (py - s[1]) * dy) / (dx * dx + dy * dy + 1e-9), 0.0, 1.0);
      edge = std::min(edge, std::hypot(s[0] + t * dx - px, s[1] + t * dy - py) - s[4] * 0.5);
    }
    return std::vector<unsigned>{0, 0, 0, edge <= 0 ? 255u : edge >= 1 ? 0u : static_cast<unsigned>((1 - edge) * 255)};
  }));
  const std::size_t unfiltered = deflatedFileOf(source, PNG_COLOR_TYPE_PALETTE, 0, 11);
  ASSERT_NE(unfiltered, 0u);
  PngResult r = optimizePng(source, PngOptions{1, false});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_LE(r.data.size(), unfiltered);
}

// The estimate picks the finalists for level 9, and more deflate settings
// run on the best: on pictures of every kind the file is never larger than
// the one the former choice (level 9 on every trial) made.
TEST(PngOptimizer, QuickChoiceNeverLargerThanTryingEveryFilterAtLevel9) {
  std::vector<Fixture> set = fixtures();
  set.push_back({"photo", pic(160, 120, 2, 8, [](auto x, auto y) {
                   return std::vector<unsigned>{(x + noise(x, y, 1) % 7) % 256, (y + noise(x, y, 2) % 7) % 256,
                                                (x ^ y) % 256};
                 })});
  set.push_back({"icon with soft edges", pic(96, 96, 6, 8, [](auto x, auto y) {
                   const int dx = static_cast<int>(x) - 48, dy = static_cast<int>(y) - 48;
                   const int d = dx * dx + dy * dy;
                   const unsigned a = d < 1600 ? 255u : d < 2000 ? static_cast<unsigned>(2000 - d) * 255 / 400 : 0u;
                   return std::vector<unsigned>{a ? 40 + x : 0u, a ? 90 + y / 2 : 0u, a ? 200u : 0u, a};
                 })});
  set.push_back({"line art", pic(200, 100, 0, 8, [](auto x, auto y) {
                   return std::vector<unsigned>{(x % 37 == 0 || y % 23 == 0 || (x + 2 * y) % 91 < 2) ? 20u : 250u};
                 })});
  set.push_back({"chart in few colours", pic(180, 90, 2, 8, [](auto x, auto y) {
                   const unsigned bar = x / 20, top = 20 + noise(bar, 0, 3) % 60;
                   const bool in = y > top && x % 20 > 3;
                   return in ? std::vector<unsigned>{bar * 25 % 256, 120, 255 - bar * 25 % 256}
                             : std::vector<unsigned>{255, 255, 255};
                 })});
  set.push_back({"noisy grey", pic(120, 80, 0, 8, [](auto x, auto y) {
                   return std::vector<unsigned>{(x * 2 + y + noise(x, y, 5) % 31) % 256};
                 })});
  for (const Fixture& fx : set)
    for (bool noReduction : {false, true}) {
      SCOPED_TRACE(std::string(fx.name) + (noReduction ? " kept type" : ""));
      const std::string source = testing::writePng(fx.pic);
      const std::string before = testing::exhaustivePng(source, noReduction);
      ASSERT_FALSE(before.empty());
      PngResult r = optimizePng(source, PngOptions{1, noReduction});
      if (r.status == PngResult::Status::Optimized) {
        EXPECT_LE(r.data.size(), before.size());
      } else {
        ASSERT_EQ(r.status, PngResult::Status::NotSmaller);
        EXPECT_GE(before.size(), source.size());
      }
    }
}

// A real 48 x 48 symbolic icon, nearly all transparent: libdeflate's
// estimate puts the unfiltered rows far behind the adaptive filter, yet
// zlib makes its smallest stream of them. The file stays as small as the
// former choice's.
TEST(PngOptimizer, SmallPictureKeepsTheFilteringZlibDoesBestOn) {
  const std::string hex =
      "89504e470d0a1a0a0000000d49484452000000300000003008060000005702f9870000000473424954080808087c0864"
      "88000000e6494441546881ed99410a833014449f59d4abb75ea3bd9a7a8c76a18b524821fec121ed7f90659c194370e4"
      "438c119880057836ae65df7b097a0831d16efc735d4f77fdc65a31d5b2d6888121b27937a0e0b08f2232602303b8c900"
      "6e32809bbf0f10fa8aeecc91cdd100f7e07e8087e0198719811bdb5b6ced40335b910bb5d16817aa51eb4872bdbfbfc4"
      "7632809bee030ce8feaa2c747f0219c04d0670f3ad9b9cd66722badd9f4006709301dc14ea438a1aaa21854cd735a490"
      "e9ba8614125d659d6efdc049747fe212774d06709301dc64003705df9042a25bf00d2964baae218544f70576ecc6086c"
      "0412cc0000000049454e44ae426082";
  std::string source;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    source.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  const std::string before = testing::exhaustivePng(source, true);
  ASSERT_FALSE(before.empty());
  PngResult r = optimizePng(source, PngOptions{1, true});
  ASSERT_EQ(r.status, PngResult::Status::Optimized);
  EXPECT_LE(r.data.size(), before.size());
}

// The trials run side by side, and the streams that can no longer win stop
// early, at times that depend on the threads: the file chosen must not.
// One thread runs the trials one after another, in order.
TEST(PngOptimizer, SameFileWhateverThreadsRunTheTrials) {
  std::vector<std::pair<const char*, std::string>> sources;
  for (const Fixture& fx : fixtures()) sources.emplace_back(fx.name, testing::writePng(fx.pic));
  sources.emplace_back("photo", photoPng(300, 200));
  sources.emplace_back("translucent photo", testing::translucentPhotoPng(256, 192));
  // Filtered, more than a piece: its pieces are deflated side by side.
  sources.emplace_back("photo of two pieces", photoPng(700, 520));
  // Redundant, filtered, more than a piece: a sample of its rows decides
  // which zlib streams it gets.
  sources.emplace_back("gradient of two pieces", testing::writePng(pic(640, 600, 2, 8, [](auto x, auto y) {
                         return std::vector<unsigned>{x * 255 / 639, y * 255 / 599, (x + y) / 5 % 256};
                       })));
  platform::OwnThreads one(1), many(8);
  for (const auto& [name, source] : sources)
    for (int level : {0, 1}) {
      SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
      PngOptions options{level, false};
      options.threads = &one;
      const PngResult alone = optimizePng(source, options);
      options.threads = &many;
      for (int round = 0; round < 3; ++round) {
        const PngResult r = optimizePng(source, options);
        ASSERT_EQ(r.status, alone.status);
        EXPECT_TRUE(r.data == alone.data);
      }
    }
}

// The file with its image data in two chunks, 12 bytes more.
std::string withIdatSplit(const std::string& png) {
  std::string out = png.substr(0, 8);
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    const std::size_t length = png::readBE32(p);
    const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    auto put = [&](std::string_view bytes) {
      png::putBE32(out, static_cast<std::uint32_t>(bytes.size()));
      const std::size_t start = out.size();
      out += type;
      out += bytes;
      png::putBE32(out, static_cast<std::uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start))));
    };
    if (type == "IDAT") {
      put(std::string_view(data).substr(0, length / 2));
      put(std::string_view(data).substr(length / 2));
    } else {
      put(data);
    }
    at += 12 + length;
  }
  return out;
}

// The streams stop once they cannot make a file smaller than the source:
// the file recompressed once comes out again from a source only 12 bytes
// larger, and from itself gives nothing smaller.
TEST(PngOptimizer, SmallerThanTheSourceByAFewBytesIsStillFound) {
  std::vector<std::pair<const char*, std::string>> sources;
  for (const Fixture& fx : fixtures()) sources.emplace_back(fx.name, testing::writePng(fx.pic));
  sources.emplace_back("photo", photoPng(300, 200));
  sources.emplace_back("translucent photo", testing::translucentPhotoPng(256, 192));
  int recompressed = 0;
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    const PngResult once = optimizePng(source, PngOptions{1, false});
    if (once.status != PngResult::Status::Optimized) continue;
    ++recompressed;
    EXPECT_EQ(optimizePng(once.data, PngOptions{1, false}).status, PngResult::Status::NotSmaller);
    const std::string split = withIdatSplit(once.data);
    ASSERT_EQ(split.size(), once.data.size() + 12);
    const PngResult again = optimizePng(split, PngOptions{1, false});
    ASSERT_EQ(again.status, PngResult::Status::Optimized);
    EXPECT_TRUE(again.data == once.data);
  }
  EXPECT_GE(recompressed, 5);
}

// Every strategy's filtering made in one pass equals each made on its own,
// and so does one made in pieces of rows.
TEST(PngFilter, EveryStrategyAtOnceEqualsEachAlone) {
  for (std::size_t bpp : {1u, 3u, 8u}) {
    const std::size_t rowBytes = 24 * bpp + 1;
    const std::uint32_t height = 300;
    std::vector<std::uint8_t> raw(rowBytes * height);
    for (std::size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<std::uint8_t>(i % 7 == 0 ? noise(static_cast<std::uint32_t>(i), 1, 3) : i / rowBytes + i % 5);
    std::vector<std::uint8_t> every[png::kStrategies];
    ASSERT_TRUE(png::filterEvery(raw, rowBytes, height, bpp, every, {}));
    std::vector<std::uint8_t> pieces[png::kStrategies];
    for (auto& p : pieces) p.resize((rowBytes + 1) * height);
    for (std::uint32_t y = 0; y < height; y += 7)
      ASSERT_TRUE(png::filterEveryRows(raw, rowBytes, y, std::min(height, y + 7), bpp, pieces, {}));
    for (int s = 0; s < png::kStrategies; ++s) {
      std::vector<std::uint8_t> one;
      ASSERT_TRUE(png::filterImage(raw, rowBytes, height, bpp, s, one, {}));
      EXPECT_TRUE(one == every[s]) << "bpp " << bpp << " strategy " << s;
      EXPECT_TRUE(one == pieces[s]) << "in pieces: bpp " << bpp << " strategy " << s;
    }
  }
}

// Rows filtered as a stream reads them are the whole filtering, with its
// digest, in pieces of whole rows whose lengths are no multiple of a word;
// their stream is the one of the whole copy.
TEST(PngFilter, RowsFilteredAsTheStreamReadsThemAreTheWholeFiltering) {
  png::Deflater deflater;
  for (std::size_t bpp : {1u, 3u}) {
    const std::size_t rowBytes = 1501 * bpp;
    const std::uint32_t height = 120;
    std::vector<std::uint8_t> raw(rowBytes * height);
    for (std::size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<std::uint8_t>(i % 5 == 0 ? noise(static_cast<std::uint32_t>(i), 2, 3) % 40 : i / rowBytes + i % 9);
    for (int s = 0; s < png::kStrategies; ++s) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " strategy " + std::to_string(s));
      std::vector<std::uint8_t> whole;
      ASSERT_TRUE(png::filterImage(raw, rowBytes, height, bpp, s, whole, {}));
      png::FilteredInput fromWhole(whole), fromRows(raw, rowBytes, height, bpp, s);
      ASSERT_EQ(fromRows.size(), whole.size());
      std::vector<std::uint8_t> read;
      std::size_t pieces = 0;
      for (auto piece = fromRows.next(); !piece.empty(); piece = fromRows.next(), ++pieces) {
        EXPECT_EQ(piece.size() % (rowBytes + 1), 0u);
        read.insert(read.end(), piece.begin(), piece.end());
      }
      EXPECT_GT(pieces, 2u);
      EXPECT_TRUE(read == whole);
      while (!fromWhole.next().empty()) {
      }
      EXPECT_EQ(fromRows.digest(), fromWhole.digest());

      const png::DeflateSetting setting{s == png::kEntropy ? 9 : 3, 9, Z_DEFAULT_STRATEGY, 0};
      std::string a, b;
      ASSERT_EQ(deflater.compress(whole, setting, nullptr, 0, a, {}), png::Deflater::Outcome::Done);
      png::FilteredInput again(raw, rowBytes, height, bpp, s);
      ASSERT_EQ(deflater.compress(again, setting, nullptr, 0, b, {}), png::Deflater::Outcome::Done);
      EXPECT_TRUE(a == b);
    }
  }
}

// Whether the zlib stream inflates to data, and to nothing more.
::testing::AssertionResult inflatesTo(const std::string& stream, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> back(data.size() + 1);
  uLongf length = static_cast<uLongf>(back.size());
  const int rc = uncompress(back.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                            static_cast<uLong>(stream.size()));
  if (rc != Z_OK) return ::testing::AssertionFailure() << "inflating gave " << rc;
  back.resize(length);
  if (back != data) return ::testing::AssertionFailure() << "inflated to other data, " << length << " bytes";
  return ::testing::AssertionSuccess();
}

// Pieces deflated on their own join into one stream of their data: after
// pieces that end anywhere in a byte, after stored blocks (noise) and
// before them, at any level, with the size joinedSize promised; zlib's,
// which look back into the data before them, into that data's stream.
TEST(PngPieces, JoinedPiecesInflateToTheirData) {
  struct Kind {
    const char* name;
    std::function<std::uint8_t(std::uint32_t)> byte;
  };
  const Kind kinds[] = {
      {"noise", [](std::uint32_t i) { return static_cast<std::uint8_t>(noise(i, i >> 9, 7)); }},
      {"runs", [](std::uint32_t i) { return static_cast<std::uint8_t>((i / 700) % 3 * 80); }},
      {"rows", [](std::uint32_t i) { return static_cast<std::uint8_t>(i % 301 < 3 ? noise(i, 1, 2) % 5 : i % 301 / 7); }},
  };
  // Piece lengths; the kinds take turns, so noise meets the others.
  const std::vector<std::vector<std::size_t>> cuts = {{70000}, {1, 2, 3}, {5000, 1, 40000, 333, 7},
                                                      {65536, 65536, 100000}};
  int stored = 0;
  for (const auto& cut : cuts)
    for (int level : {1, 6, 12}) {
      SCOPED_TRACE("cut of " + std::to_string(cut.size()) + " at level " + std::to_string(level));
      std::vector<std::uint8_t> data;
      std::vector<png::DeflatedPiece> pieces;
      for (std::size_t k = 0; k < cut.size(); ++k) {
        const Kind& kind = kinds[(k + static_cast<std::size_t>(level)) % std::size(kinds)];
        std::vector<std::uint8_t> piece(cut[k]);
        for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = kind.byte(static_cast<std::uint32_t>(data.size() + i));
        data.insert(data.end(), piece.begin(), piece.end());
        pieces.emplace_back();
        ASSERT_TRUE(png::deflatePiece(piece, level, pieces.back())) << kind.name;
        stored += pieces.back().shape.stored;
        EXPECT_LE(pieces.back().shape.end, pieces.back().stream.size() * 8);
        EXPECT_GT(pieces.back().shape.end + 8, pieces.back().stream.size() * 8);
      }
      const std::size_t promised = png::joinedSize(pieces);
      const std::string joined = png::joinPieces(pieces);
      EXPECT_EQ(joined.size(), promised);
      EXPECT_TRUE(inflatesTo(joined, data));

      // zlib's pieces look back into the data before them: joined, they
      // are the one stream of all the data, but for the blocks they end.
      std::vector<png::DeflatedPiece> zlibPieces;
      const png::DeflateSetting setting{9, level == 12 ? 6 : 9, level == 6 ? Z_FILTERED : Z_DEFAULT_STRATEGY,
                                        level == 12 ? 8192 : 0};
      for (std::size_t k = 0, at = 0; k < cut.size(); at += cut[k++]) {
        const std::span<const std::uint8_t> all(data);
        const std::size_t window = std::min<std::size_t>(at, 32768);
        zlibPieces.emplace_back();
        ASSERT_TRUE(png::zlibPiece(all.subspan(at, cut[k]), all.subspan(at - window, window), setting, zlibPieces.back(), {}));
      }
      png::Deflater deflater;
      std::string whole;
      ASSERT_EQ(deflater.compress(data, setting, nullptr, 0, whole, {}), png::Deflater::Outcome::Done);
      const std::string joinedZlib = png::joinPieces(zlibPieces);
      EXPECT_LE(joinedZlib.size(), whole.size() + 8 * cut.size());
      if (cut.size() == 1) {
        EXPECT_TRUE(joinedZlib == whole);
      }
      EXPECT_TRUE(inflatesTo(joinedZlib, data));
    }
  EXPECT_GT(stored, 0) << "no piece had a stored block";
}

// A picture's rows are cut into pieces that follow one another and cover
// it, none longer than the bytes asked unless it is one row; cut evenly,
// into no more pieces, whose lengths differ by fewer rows than there are
// pieces.
TEST(PngPieces, RowsAreCutIntoPiecesThatCoverThePicture) {
  struct Case {
    std::size_t rowBytes;
    std::uint32_t height, pieceBytes;
  };
  const Case cases[] = {{5760, 1200, 4 << 20}, {5760, 1200, 1 << 20}, {99, 10, 300}, {99, 9, 350},
                        {4000, 3, 1000},       {10, 1, 1 << 20},       {10, 0, 100}};
  for (const Case& c : cases)
    for (bool even : {false, true}) {
      SCOPED_TRACE(std::to_string(c.rowBytes) + " x " + std::to_string(c.height) + " in " +
                   std::to_string(c.pieceBytes) + (even ? ", even" : ""));
      const png::RowPieces plain(c.rowBytes, c.height, c.pieceBytes);
      const png::RowPieces pieces(c.rowBytes, c.height, c.pieceBytes, even);
      EXPECT_LE(pieces.count(), plain.count());
      std::uint32_t next = 0, shortest = c.height, longest = 0;
      for (std::size_t p = 0; p < pieces.count(); ++p) {
        EXPECT_EQ(pieces.first(p), next);
        const std::uint32_t rows = pieces.end(p) - pieces.first(p);
        if (c.height) {
          EXPECT_GE(rows, 1u);
        }
        if (rows > 1) {
          EXPECT_LE(pieces.bytes(p), c.pieceBytes);
        }
        shortest = std::min(shortest, rows);
        longest = std::max(longest, rows);
        next = pieces.end(p);
      }
      EXPECT_EQ(next, c.height);
      if (even && c.height) {
        EXPECT_LT(longest - shortest, pieces.count());
      }
    }
}

// zopfli deflates a large filtering in pieces side by side, each ending
// anywhere in a byte: joined, they are one stream of the data.
TEST(PngPieces, ZopfliPiecesJoinIntoOneStreamOfTheirData) {
  std::vector<std::uint8_t> data(300000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i % 301 < 40 ? i * 7919 % 251 : i / 97 % 5);
  platform::OwnThreads threads(4);
  png::ZopfliBudget budget(data.size());
  std::string stream;
  ASSERT_TRUE(png::zopfliWithinBudget(data, stream, {}, budget, 0.5, threads));
  EXPECT_TRUE(inflatesTo(stream, data));
}

// The most thorough level gives zopfli a budget of work: how many passes
// and iterations a picture gets does not depend on how long they take, so
// a machine kept busy (threads spinning on every core while zopfli runs)
// makes the same stream as an idle one, on one thread or eight. When the
// budget was one of time, a busy machine left out the second pass.
TEST(PngDeflater, ZopfliDoesTheSameWorkUnderAnyLoad) {
  std::vector<std::uint8_t> data(30000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i % 300 + noise(static_cast<std::uint32_t>(i), 1, 4) % 9);
  auto zopfli = [&](platform::TaskSpreader& threads) {
    png::ZopfliBudget budget(data.size());
    std::string stream;
    EXPECT_TRUE(png::zopfliWithinBudget(data, stream, {}, budget, 0.2, threads));
    return stream;
  };
  platform::OwnThreads one(1), many(8);
  const std::string idle = zopfli(one);
  ASSERT_TRUE(inflatesTo(idle, data));
  std::atomic<bool> busy{true};
  std::vector<std::jthread> spinning;
  for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
    spinning.emplace_back([&busy] {
      for (volatile std::uint64_t n = 0; busy.load(std::memory_order_relaxed);) n = n + 1;
    });
  EXPECT_TRUE(zopfli(one) == idle);
  EXPECT_TRUE(zopfli(many) == idle);
  busy = false;
}

// Damaged or cut streams are refused, never read past their end.
TEST(PngPieces, ShapeOfADamagedStreamIsRefused) {
  std::vector<std::uint8_t> data(20000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 97 < 50 ? i % 7 : noise(static_cast<std::uint32_t>(i), 3, 1));
  png::DeflatedPiece piece;
  ASSERT_TRUE(png::deflatePiece(data, 9, piece));
  png::DeflateShape shape;
  for (std::size_t keep = 0; keep + 1 < piece.stream.size(); keep += 1 + keep / 3)
    EXPECT_FALSE(png::readDeflateShape(std::string_view(piece.stream).substr(0, keep), shape)) << keep;
  EXPECT_FALSE(png::readDeflateShape(std::string("\x07", 1), shape)) << "block type 3";
  EXPECT_TRUE(png::readDeflateShape(piece.stream, shape));
}

// A reused stream gives the bytes of a new one for every setting, and a
// limit ends the work exactly when the stream and its besides bytes pass it.
TEST(PngDeflater, ReusedStreamAndLimit) {
  using png::DeflateSetting;
  using png::Deflater;
  std::vector<std::uint8_t> data;
  for (std::uint32_t i = 0; i < 300000; ++i) data.push_back(static_cast<std::uint8_t>(noise(i % 640, i / 640, 4) % 13 + i / 5000));
  const DeflateSetting settings[] = {{3, 9, Z_DEFAULT_STRATEGY, 0}, {9, 9, Z_DEFAULT_STRATEGY, 0},
                                     {9, 9, Z_FILTERED, 0},        {9, 9, Z_RLE, 0},
                                     {9, 6, Z_DEFAULT_STRATEGY, 8192}, {1, 9, Z_DEFAULT_STRATEGY, 0}};
  Deflater reused;
  for (const DeflateSetting& s : settings) {
    SCOPED_TRACE(std::to_string(s.level) + "/" + std::to_string(s.memLevel) + "/" + std::to_string(s.strategy));
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, s.level, Z_DEFLATED, 15, s.memLevel, s.strategy), Z_OK);
    if (s.chain) deflateTune(&z, 32, 258, 258, s.chain);
    std::string fresh(deflateBound(&z, data.size()), '\0');
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(fresh.data());
    z.avail_out = static_cast<uInt>(fresh.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    fresh.resize(z.total_out);
    deflateEnd(&z);

    std::string out;
    ASSERT_EQ(reused.compress(data, s, nullptr, 0, out, {}), Deflater::Outcome::Done);
    EXPECT_TRUE(out == fresh);
    const std::size_t besides = 40;
    for (std::size_t limit : {fresh.size() + besides, fresh.size() + besides - 1, besides / 2}) {
      std::atomic<std::size_t> shared{limit};
      const auto outcome = reused.compress(data, s, &shared, besides, out, {});
      EXPECT_EQ(outcome, limit >= fresh.size() + besides ? Deflater::Outcome::Done : Deflater::Outcome::OverLimit)
          << limit;
    }
    // Stopped halfway through its input, then used again.
    std::atomic<std::size_t> half{fresh.size() / 2};
    EXPECT_EQ(reused.compress(data, s, &half, 0, out, {}), Deflater::Outcome::OverLimit);
    ASSERT_EQ(reused.compress(data, s, nullptr, 0, out, {}), Deflater::Outcome::Done);
    EXPECT_TRUE(out == fresh);
  }
  std::stop_source stop;
  stop.request_stop();
  std::string out;
  EXPECT_EQ(reused.compress(data, settings[1], nullptr, 0, out, stop.get_token()), Deflater::Outcome::Stopped);
}

TEST(PngOptimizer, DamagedTruncatedAnimatedAndStopped) {
  const std::string good = photoPng(80, 60);
  std::string badCrc = good;
  badCrc[good.size() / 2] ^= 0x55;  // inside IDAT: its CRC no longer matches
  const std::string cases[] = {good.substr(0, good.size() / 2), badCrc, "not a png at all", std::string()};
  for (const std::string& bad : cases) {
    PngResult r = optimizePng(bad, PngOptions{2, false});
    EXPECT_EQ(r.status, PngResult::Status::Unreadable);
    EXPECT_TRUE(r.data.empty());
    EXPECT_FALSE(r.error.empty());
  }

  // An acTL chunk before IDAT: the frames after the first would be lost.
  std::string animated = good;
  std::string actl("\0\0\0\x08" "acTL" "\0\0\0\x02\0\0\0\0" "\0\0\0\0", 20);
  animated.insert(33, actl);
  EXPECT_EQ(optimizePng(animated, PngOptions{0, false}).status, PngResult::Status::Animated);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(optimizePng(good, PngOptions{2, false}, stop.get_token()).status, PngResult::Status::Stopped);
}

TEST(PngOptimizer, ADamagedChunkLengthAsksForNoMemory) {
  // A text chunk whose length claims nearly 2 GB in a file of a few
  // hundred bytes: once, the decoder took (and cleared) that much.
  const std::string good = photoPng(8, 8);
  std::string damaged = good;
  damaged.insert(33, std::string("\x7f\xff\xff\x00" "tEXt" "a\0b", 11));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const PngResult r = optimizePng(damaged, PngOptions{0, false});
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(r.status, PngResult::Status::Unreadable);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

TEST(PngOptimizer, DecoderWidensEveryVariantWithoutGamma) {
  PngPicture s = pic(4, 1, 0, 4, [](auto x, auto) { return std::vector<unsigned>{x * 5}; });
  s.gamma = true;
  RgbaImage img;
  PngSourceInfo info;
  ASSERT_TRUE(decodePng(testing::writePng(s), img, &info, nullptr));
  EXPECT_FALSE(img.sixteenBit);
  ASSERT_EQ(img.samples.size(), 16u);
  for (unsigned x = 0; x < 4; ++x) {
    EXPECT_EQ(img.samples[x * 4], x * 5 * 17);
    EXPECT_EQ(img.samples[x * 4 + 3], 255);
  }
  EXPECT_EQ(info.colorChunks.size(), 1u);
  EXPECT_FALSE(img.hasTransparency());
}

}  // namespace
}  // namespace trimora::images
