/*
 * Checks how JPEG data is recompressed, and when it is left alone. Sources are encoded in memory
 * with libjpeg, passed through OptimizeData under chosen settings, and judged by the reported
 * action and by what a separate libjpeg reading finds in the result. Where the source is to be
 * kept, the output must equal it byte for byte. One test calls the encoder directly to compare its
 * quantization tables with tables computed here.
 */
#include "rerozovar/images/Jpeg.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "rerozovar/images/ImageOptimizer.h"
#include "rerozovar/images/ImageTestSupport.h"

namespace trimora::images {
namespace {

// The tables of the JPEG standard's annex K, scaled the IJG way.
std::vector<unsigned> ijgTable(bool chroma, int quality) {
  static const unsigned luma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  static const unsigned chromaBase[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                          24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
  // Quality must be at least 1, as it divides below 50. Quality 69 gives a scale of 200 - 138 = 62
  // percent, quality 39 gives 5000 / 39 = 128.
  const unsigned scale = quality < 50 ? 5000u / static_cast<unsigned>(quality) : 200u - 2u * static_cast<unsigned>(quality);
  std::vector<unsigned> out(64);
  for (int i = 0; i < 64; ++i) {
    // Adding 50 rounds to nearest: the luma entry 16 at 62 percent is (992 + 50) / 100 = 10. At
    // quality 100 the scale is 0 and each entry would be 0, an invalid divisor, so the clamp makes
    // it 1; 255 is the most an 8-bit table holds.
    unsigned v = ((chroma ? chromaBase[i] : luma[i]) * scale + 50) / 100;
    out[static_cast<std::size_t>(i)] = std::clamp(v, 1u, 255u);
  }
  return out;
}

// The quality is the user's setting, which jpegEncoderQuality still maps to the encoder's own
// scale.
Settings jpegSettings(long long quality) {
  Settings s;
  s.set("OptimizeJPEGimages", true);
  s.set("JPEGquality", quality);
  return s;
}

// The encoder gets one less than the setting, except at the ends: 100 stays 100, and 1 stays 1
// because 0 is no quality. The tables then show that the mapped number really reaches the encoder,
// luma first and chroma second.
TEST(JpegQuality, SettingMapsToEncoderQualityAndIjgTables) {
  const struct {
    long long setting;
    int encoder;
  } cases[] = {{70, 69}, {40, 39}, {99, 98}, {100, 100}, {2, 1}, {1, 1}};
  for (const auto& c : cases) EXPECT_EQ(jpegEncoderQuality(c.setting), c.encoder) << c.setting;

  const auto pixels = testing::photoPixels(32, 32, 3);
  JpegPicture p;
  p.width = p.height = 32;
  p.space = JpegPicture::Space::Rgb;
  p.pixels = pixels;
  for (long long setting : {70LL, 40LL, 100LL}) {
    SCOPED_TRACE(setting);
    const int q = jpegEncoderQuality(setting);
    testing::JpegFacts f = testing::inspectJpeg(encodeJpeg(p, q));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.quantTables.size(), 2u);
    EXPECT_EQ(f.quantTables[0], ijgTable(false, q));
    EXPECT_EQ(f.quantTables[1], ijgTable(true, q));
  }
}

// RGB samples are stored as YCbCr by default, hence the expected space for three components. The
// two four-component cases have to stay apart, since a decoder reads CMYK and YCCK differently.
// Going from quality 95 to 60 leaves room for a smaller file, so that each case is really
// re-encoded.
TEST(JpegOptimizer, ColourSpacesStayAsTheyAre) {
  const struct {
    int components;
    bool ycck;
    int colorSpace;
  } cases[] = {{1, false, JCS_GRAYSCALE}, {3, false, JCS_YCbCr}, {4, false, JCS_CMYK}, {4, true, JCS_YCCK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colorSpace);
    const std::string source =
        testing::writeJpeg(120, 80, c.components, testing::photoPixels(120, 80, c.components), 95, {}, c.ycck);
    ImageCounters counters;
    ImageBytes out = OptimizeData(source, "a.jpg", jpegSettings(60), counters);
    ASSERT_EQ(out.action, ImageAction::Recompressed);
    EXPECT_LT(out.data.size(), source.size());
    testing::JpegFacts f = testing::inspectJpeg(out.data);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.components, c.components);
    EXPECT_EQ(f.colorSpace, c.colorSpace);
    EXPECT_EQ(f.width, 120u);
    EXPECT_EQ(f.height, 80u);
  }
}

TEST(JpegOptimizer, ColourProfileAndOrientationSurvive) {
  // An ICC segment starts with this name and its zero byte, then the piece number and the number
  // of pieces, here 1 of 1: 14 bytes, given explicitly because of the zero. The profile body is
  // filler, as only its bytes are compared.
  std::string icc("ICC_PROFILE\0\x01\x01", 14);
  icc += std::string(400, 'c');
  // EXIF in Intel order with the orientation as the second entry, and
  // padding standing in for camera data.
  std::string exif("Exif\0\0II\x2a\0\x08\0\0\0\x02\0"
                   "\x0f\x01\x02\0\x04\0\0\0Cam\0"
                   "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                   "\0\0\0\0",
                   44);
  // Makes the payload 3,044 bytes, so that the size check at the end can tell a rebuilt
  // orientation block from a copied one.
  exif += std::string(3000, 'x');
  const std::string source = testing::writeJpeg(160, 120, 3, testing::photoPixels(160, 120, 3), 95,
                                                {{JPEG_APP0 + 1, exif}, {JPEG_APP0 + 2, icc}});
  ImageCounters counters;
  ImageBytes out = OptimizeData(source, "photo.JPG", jpegSettings(70), counters);
  ASSERT_EQ(out.action, ImageAction::Recompressed);
  testing::JpegFacts f = testing::inspectJpeg(out.data);
  ASSERT_TRUE(f.ok);
  std::string gotIcc, gotExif;
  for (const auto& [code, payload] : f.markers) {
    // Profile segments are joined in file order, headers included, so equality also means that the
    // profile was not split differently.
    if (code == JPEG_APP0 + 2) gotIcc += payload;
    if (code == JPEG_APP0 + 1) gotExif = payload;
  }
  EXPECT_EQ(gotIcc, icc);
  EXPECT_EQ(exifOrientation(gotExif), 6);
  EXPECT_LT(gotExif.size(), 100u);  // the camera data is not carried along
}

// Covers the reasons for keeping a source: no gain, damage, unreadable data and excessive size. In
// each case the caller gets its own bytes back, and the action tells the cases apart.
TEST(JpegOptimizer, NotSmallerDamagedAndForeignDataKeepTheSourceBytes) {
  const auto pixels = testing::photoPixels(200, 150, 3);
  ImageCounters counters;
  // Stored at 40, asked for 98: a larger, lossier file is no optimization.
  const std::string low = testing::writeJpeg(200, 150, 3, pixels, 40);
  ImageBytes kept = OptimizeData(low, "low.jpeg", jpegSettings(99), counters);
  EXPECT_EQ(kept.action, ImageAction::KeptNotSmaller);
  EXPECT_EQ(kept.data, low);

  // A re-encoding of what a damaged file still decodes to would make the
  // damage permanent: such a file is kept as it is and called damaged.
  const std::string good = testing::writeJpeg(200, 150, 3, pixels, 95);
  // The last cut removes just the two-byte end marker, so even a file with all its image data
  // counts as damaged.
  for (std::size_t cut : {good.size() / 2, std::size_t{700}, good.size() - 2}) {
    SCOPED_TRACE(cut);
    const std::string truncated = good.substr(0, cut);
    ImageBytes out = OptimizeData(truncated, "t.jpg", jpegSettings(60), counters);
    EXPECT_EQ(out.action, ImageAction::KeptDamaged);
    EXPECT_EQ(out.data, truncated);
    EXPECT_EQ(out.message, "the JPEG data ends early");
  }
  std::string corrupt = good;
  // The length and the end marker stay as they were, so this damage shows only in the compressed
  // data itself.
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) corrupt[i] = '\xFF';
  EXPECT_EQ(OptimizeData(corrupt, "c.jpg", jpegSettings(60), counters).action, ImageAction::KeptDamaged);

  // Another format's signature, a JPEG cut before its frame header, and no data at all: none
  // yields a picture, unlike the damaged files above.
  for (std::string bad : {std::string("GIF89a....."), good.substr(0, 20), std::string()}) {
    ImageBytes out = OptimizeData(bad, "x.jpg", jpegSettings(60), counters);
    EXPECT_EQ(out.action, ImageAction::KeptUnreadable);
    EXPECT_EQ(out.data, bad);
    EXPECT_FALSE(out.message.empty());
  }

  // A frame header that claims more pixels than the decoder takes.
  std::string huge = testing::writeJpeg(8, 8, 3, testing::photoPixels(8, 8, 3), 90);
  // After the two marker bytes come a two-byte length and one byte of precision, so height and
  // width start at offset 5. 0x4E20 is 20000; the file stays tiny while its header claims 400
  // million pixels.
  const std::size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\x4E\x20\x4E\x20");  // height and width 20000
  ImageBytes out = OptimizeData(huge, "h.jpg", jpegSettings(60), counters);
  EXPECT_EQ(out.action, ImageAction::KeptTooLarge);
  EXPECT_EQ(out.data, huge);
  EXPECT_EQ(out.message, "20000 x 20000 pixels");
}

// At setting 100 the source is kept though the encoder could run at 100. The second half requests
// the stop before the call, which makes the outcome independent of timing.
TEST(JpegOptimizer, QualityHundredAndStopCopyTheSource) {
  const std::string source = testing::writeJpeg(64, 64, 3, testing::photoPixels(64, 64, 3), 95);
  ImageCounters counters;
  ImageBytes out = OptimizeData(source, "a.jpg", jpegSettings(100), counters);
  EXPECT_EQ(out.action, ImageAction::KeptQuality100);
  EXPECT_EQ(out.data, source);

  std::stop_source stop;
  stop.request_stop();
  out = OptimizeData(source, "a.jpg", jpegSettings(60), counters, stop.get_token());
  EXPECT_EQ(out.action, ImageAction::KeptStopped);
  EXPECT_EQ(out.data, source);
}

}  // namespace
}  // namespace trimora::images
