/*
 * Drives the image optimizer on three levels: whole files in a temporary folder, image bytes in
 * memory, and the queue in which images wait for their share of memory. Inputs are PNGs built in
 * code, so that size, alpha, colour type and chunks are exactly what a case needs, and the
 * settings decide which route each takes. Results are judged by the reported action together with
 * the bytes themselves: signature, colour type or JPEG markers. A test's counters carry over from
 * one call to the next, so its expected totals depend on the order of its calls.
 */
#include "rerozovar/images/ImageOptimizer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>

#include "rerozovar/images/ImageTestSupport.h"
#include "rerozovar/images/Jpeg.h"

namespace trimora::images {
namespace {

using testing::noise;

// Both image kinds are switched on; a test that needs one off, or another quality, sets that key
// again on the returned copy.
Settings pngSettings(bool convert, long long level = 1) {
  Settings s;
  s.set("OptimizeJPEGimages", true);
  s.set("OptimizePNGimages", true);
  s.set("ConvertPNG", convert);
  s.set("PNGcompressionLevel", level);
  s.set("JPEGquality", 70LL);
  return s;
}

// Gradients with noise on top, as 8-bit samples without row filter bytes. With alpha, the left
// half is opaque and the right half takes x as its alpha: at width 160 that is 80 to 159, so the
// picture is really translucent and not just RGBA by type. Sums over 255 wrap in the cast, which
// only adds an edge to the picture.
std::string photoPng(std::uint32_t w, std::uint32_t h, bool withAlpha) {
  testing::PngPicture s;
  s.width = w, s.height = h, s.colorType = withAlpha ? 6 : 2;
  const int channels = withAlpha ? 4 : 3;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      s.rows.push_back(static_cast<std::uint8_t>(x + noise(x, y, 1) % 32));
      s.rows.push_back(static_cast<std::uint8_t>(y + noise(x, y, 2) % 32));
      s.rows.push_back(static_cast<std::uint8_t>((x * y) / 64 + noise(x, y, 3) % 32));
      if (channels == 4) s.rows.push_back(static_cast<std::uint8_t>(x < w / 2 ? 255 : x));
    }
  return testing::writePng(s);
}

// Gives each test a folder of its own. TearDown also runs after a failed ASSERT, so the folder is
// removed with whatever the test left in it.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Sorted, because a directory iterator returns entries in no specified order and the callers
  // compare whole lists.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};

// Keeps an owned copy of each status text, since a string_view need not outlive the call that
// passes it.
struct StatusLog : RunObserver {
  std::vector<std::string> lines;
  void status(std::string_view text) override { lines.emplace_back(text); }
};

TEST_F(ImageFiles, ConvertPngTurnsAnOpaquePngIntoJpegDataUnderItsName) {
  testing::writeAll(path("p.png"), photoPng(160, 120, false));
  testing::writeAll(path("a.png"), photoPng(160, 120, true));
  ImageCounters counters;
  StatusLog log;
  ImageResult r = ImageOptimizer::Optimize(path("p.png"), path("out-p.png"), pngSettings(true), counters, log);
  EXPECT_EQ(r.action, ImageAction::ConvertedToJpeg);
  const std::string converted = testing::readAll(path("out-p.png"));
  ASSERT_GE(converted.size(), 3u);
  // JPEG data opens with the marker FF D8, followed by the FF of the next marker. The output is
  // still called out-p.png, so only its content tells the two formats apart.
  EXPECT_EQ(converted.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(r.bytesAfter, static_cast<long long>(converted.size()));
  EXPECT_LT(r.bytesAfter, r.bytesBefore);
  EXPECT_EQ(log.lines, std::vector<std::string>{"Optimizing PNG image"});

  r = ImageOptimizer::Optimize(path("a.png"), path("out-a.png"), pngSettings(true), counters, log);
  EXPECT_EQ(r.action, ImageAction::Recompressed);
  EXPECT_EQ(testing::readAll(path("out-a.png")).substr(0, 4), "\x89PNG");
  // Both sources count while ConvertPNG is on, including the translucent one that stayed PNG.
  EXPECT_EQ(counters.PNGtotal, 2);
  EXPECT_FALSE(counters.hasPNGs);

  // With ConvertPNG off nothing is counted and the opaque PNG stays PNG.
  r = ImageOptimizer::Optimize(path("p.png"), path("out-p.png"), pngSettings(false), counters, log);
  // This run also replaces the JPEG data that the first run left in out-p.png.
  EXPECT_EQ(r.action, ImageAction::Recompressed);
  EXPECT_EQ(testing::readAll(path("out-p.png")).substr(0, 4), "\x89PNG");
  EXPECT_EQ(counters.PNGtotal, 2);
  // Only the files asked for: no temporary file is left beside them.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "out-a.png", "out-p.png", "p.png"}));
}

// The memory images share: shares are taken in the order asked, one larger
// than half the whole counts as just over half, and an image stopped while
// it waits gives its turn to the next.
TEST(ImageMemoryTest, SharesInTheOrderAskedAndAStopGivesUpTheTurn) {
  // With a whole of 100, the largest share that counts as itself is 50; anything above it counts
  // as 51, so two large images cannot run together.
  ImageMemory memory(100);
  // A default-made stop_token has no stop source behind it, so it cannot report a stop.
  const std::stop_token never;
  ASSERT_TRUE(memory.hold(50, {}, never));
  // Each waiter says, as it waits, that it waits.
  std::atomic<bool> waits[3] = {false, false, false};
  // The index is captured by value and the flags by reference: the callback outlives this call,
  // but not the array.
  auto waiting = [&](int i) {
    return [&waits, i] {
      waits[i] = true;
      return false;
    };
  };
  auto until = [](const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
  };

  // Asked first, 75 (counted as 51) waits for the 50 held; 50, asked after
  // it, waits behind it, and once 75 has its turn no longer fits beside it:
  // it follows only when 75 is given back.
  std::atomic<int> order{0};
  // Plain ints are enough: each is written by one thread and read only after that thread is
  // joined.
  int bigAt = 0, smallAt = 0;
  std::thread big([&] {
    EXPECT_TRUE(memory.hold(75, waiting(0), never));
    bigAt = ++order;
    memory.release(75);
  });
  // The second thread may start only once the first is known to be waiting; otherwise the order of
  // asking would be left to the scheduler.
  until(waits[0]);
  std::thread small([&] {
    EXPECT_TRUE(memory.hold(50, waiting(1), never));
    smallAt = ++order;
    memory.release(50);
  });
  until(waits[1]);
  // Leaves time for a wrongly granted share to show: had 50 slipped past 75, order would already
  // be 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(order, 0) << "50 would fit beside 50, but 75 asked first";
  // Now 100 are free. The large image takes 51 and leaves 49, one too few for the 50 behind it, so
  // the order of the two increments is fixed.
  memory.release(50);
  big.join();
  small.join();
  EXPECT_EQ(bigAt, 1);
  EXPECT_EQ(smallAt, 2);

  // Larger than the whole: it goes beside smaller ones, never beside
  // another large one. An image stopped as it waits holds nothing.
  ASSERT_TRUE(memory.hold(500, {}, never));
  EXPECT_TRUE(memory.hold(30, {}, never)) << "beside the large one";
  std::stop_source stop;
  // Starts as true, so that false afterwards can only have come from hold.
  bool held = true;
  // 51 and 30 are taken, which leaves 19; another large image needs 51 and has to wait until it is
  // stopped.
  std::thread stopped([&] { held = memory.hold(500, waiting(2), stop.get_token()); });
  until(waits[2]);
  stop.request_stop();
  stopped.join();
  EXPECT_FALSE(held);
  memory.release(30);
  memory.release(500);
  // 100 counts as 51 as well. If the stopped image kept its place in the queue, this call would
  // wait without end instead of failing.
  EXPECT_TRUE(memory.hold(100, {}, never)) << "the stopped image's turn was passed on";
  memory.release(100);
}

TEST(ImageCountersTest, TheHundredAndFirstCountedPngSetsHasPngs) {
  const std::string png = photoPng(8, 8, true);
  ImageCounters counters;
  // Starting at 99 puts the limit two images away: the hundredth leaves the flag unset, the next
  // one sets it.
  counters.PNGtotal = 99;
  OptimizeData(png, "x.png", pngSettings(true, 0), counters);
  EXPECT_EQ(counters.PNGtotal, 100);
  EXPECT_FALSE(counters.hasPNGs);
  OptimizeData(png, "x.png", pngSettings(true, 0), counters);
  EXPECT_EQ(counters.PNGtotal, 101);
  EXPECT_TRUE(counters.hasPNGs);
  // A PNG that cannot be read never reaches the test.
  OptimizeData("broken", "x.png", pngSettings(true, 0), counters);
  EXPECT_EQ(counters.PNGtotal, 101);
}

TEST_F(ImageFiles, UnreadableSourcesAreCopiedAndSaySo) {
  const std::string good = photoPng(64, 64, true);
  // Cuts off the closing IEND chunk, which is 12 bytes, and the data before it. The signature and
  // header stay whole, so the file is recognised as a PNG and fails only at its end.
  const std::string damaged = good.substr(0, good.size() - 300);
  testing::writeAll(path("d.png"), damaged);
  testing::writeAll(path("out.png"), "old copy");
  ImageCounters counters;
  ImageResult r = ImageOptimizer::Optimize(path("d.png"), path("out.png"), pngSettings(false, 2), counters,
                                           nullObserver());
  EXPECT_EQ(r.action, ImageAction::KeptUnreadable);
  EXPECT_EQ(r.rowNote(), "(unreadable: the file ends too early)");
  // The damaged bytes replace the old copy unchanged: unreadable is a kept image, not a failure.
  EXPECT_EQ(testing::readAll(path("out.png")), damaged);
  EXPECT_EQ(r.bytesAfter, r.bytesBefore);

  // A header that claims more pixels than the optimizer takes.
  std::string huge = good;
  // Width and height start at byte 16, after the 8-byte signature and the chunk's length and type,
  // 4 bytes each. Both are big-endian: 0x1770 is 6000. The explicit length 8 keeps the zero bytes
  // in the string.
  huge.replace(16, 8, std::string("\x00\x00\x17\x70\x00\x00\x17\x70", 8));  // 6000 x 6000
  testing::writeAll(path("h.png"), huge);
  r = ImageOptimizer::Optimize(path("h.png"), path("out.png"), pngSettings(true, 2), counters,
                               nullObserver());
  EXPECT_EQ(r.rowNote(), "(too large: 6000 x 6000 pixels)");
  EXPECT_EQ(testing::readAll(path("out.png")), huge);
}

// In contrast to an unreadable source, which is copied, a source or target that cannot be opened
// must leave any earlier output alone.
TEST_F(ImageFiles, FailuresLeaveTheOutputAsItWas) {
  testing::writeAll(path("p.png"), photoPng(32, 32, false));
  ImageCounters counters;
  // The output folder does not exist.
  ImageResult r = ImageOptimizer::Optimize(path("p.png"), path("missing/p.png"), pngSettings(false), counters,
                                           nullObserver());
  EXPECT_EQ(r.action, ImageAction::Failed);
  EXPECT_FALSE(r.outputWritten());
  EXPECT_FALSE(r.message.empty());
  // The source does not exist: the old output stays.
  testing::writeAll(path("out.png"), "old copy");
  r = ImageOptimizer::Optimize(path("none.png"), path("out.png"), pngSettings(false), counters, nullObserver());
  EXPECT_EQ(r.action, ImageAction::Failed);
  EXPECT_EQ(testing::readAll(path("out.png")), "old copy");
}

TEST_F(ImageFiles, KindsNotOptimizedAreCopiedUnchanged) {
  const std::string png = photoPng(32, 32, false);
  testing::writeAll(path("p.png"), png);
  // ConvertPNG stays on, to show that switching PNGs off outranks it: nothing is converted,
  // counted or announced.
  Settings s = pngSettings(true);
  s.set("OptimizePNGimages", false);
  ImageCounters counters;
  StatusLog log;
  ImageResult r = ImageOptimizer::Optimize(path("p.png"), path("out.png"), s, counters, log);
  EXPECT_EQ(r.action, ImageAction::KeptNotOptimized);
  // The note for a kind that is switched off; no run was stopped here.
  EXPECT_EQ(r.rowNote(), "(cancelled)");
  EXPECT_EQ(testing::readAll(path("out.png")), png);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(counters.PNGtotal, 0);
}

// An opaque RGBA picture padded with a comment to an exact file size.
std::string opaqueRgbaOfSize(std::size_t size) {
  testing::PngPicture s;
  s.width = 24, s.height = 24, s.colorType = 6;
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 24; ++x)
      s.rows.insert(s.rows.end(), {std::uint8_t(x * 10), std::uint8_t(y * 10), std::uint8_t(noise(x, y, 1) % 9), 255});
  // A first writing with a one-letter comment measures everything else, including the comment's
  // own chunk.
  s.text = "x";
  const std::size_t base = testing::writePng(s).size();
  // The measured size already holds one letter, hence the + 1: with a base of 600, a target of
  // 1999 takes 1400 letters, and 600 - 1 + 1400 = 1999. The target must not lie below the base, or
  // the unsigned subtraction wraps.
  s.text.assign(size - base + 1, 'x');
  return testing::writePng(s);
}

// Checks both sides of the limit with the same pixels: at 1999 bytes the RGBA type stays although
// no pixel needs alpha, at 2000 it must go.
TEST(ImageRoute, ColourTypeIsKeptForSourcesUnder2000Bytes) {
  for (std::size_t size : {std::size_t{1999}, std::size_t{2000}}) {
    const std::string png = opaqueRgbaOfSize(size);
    ASSERT_EQ(png.size(), size);
    ImageCounters counters;
    ImageBytes out = OptimizeData(png, "s.png", pngSettings(false, 1), counters);
    ASSERT_EQ(out.action, ImageAction::Recompressed);
    const int type = testing::pngHeader(out.data).colorType;
    if (size < 2000) {
      EXPECT_EQ(type, 6);
    } else {
      // Which type replaces RGBA is left open; only the needless alpha must be gone.
      EXPECT_NE(type, 6);
    }
  }
}

TEST(ImageRoute, AnOpaqueGreyPngBecomesAGreyJpeg) {
  testing::PngPicture s;
  s.width = 120, s.height = 90, s.colorType = 0;
  for (std::uint32_t y = 0; y < 90; ++y)
    for (std::uint32_t x = 0; x < 120; ++x) s.rows.push_back(static_cast<std::uint8_t>(x + y + noise(x, y, 4) % 40));
  ImageCounters counters;
  ImageBytes out = OptimizeData(testing::writePng(s), "g.png", pngSettings(true), counters);
  ASSERT_EQ(out.action, ImageAction::ConvertedToJpeg);
  testing::JpegFacts f = testing::inspectJpeg(out.data);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.components, 1);
  EXPECT_EQ(f.width, 120u);
}

// JPEG data shows what the PNG showed, or the PNG stays PNG: the profile
// and the orientation go along, and colours that only a PNG's gamma and
// primaries describe are not converted.
TEST(ImageRoute, AConvertedPngKeepsItsProfileAndOrientationOrStaysPng) {
  const std::string photo = photoPng(160, 120, false);
  // The same grey values in two forms: as RGB with three equal channels, and as a true
  // single-channel PNG. The pair shows that the kind of profile, and not only the pixels, decides
  // how many components the JPEG gets.
  testing::PngPicture greyPixels;
  greyPixels.width = 160, greyPixels.height = 120, greyPixels.colorType = 2;
  testing::PngPicture grey = greyPixels;
  grey.colorType = 0;
  for (std::uint32_t y = 0; y < 120; ++y)
    for (std::uint32_t x = 0; x < 160; ++x) {
      const auto v = static_cast<std::uint8_t>(x + noise(x, y, 4) % 40);
      greyPixels.rows.insert(greyPixels.rows.end(), {v, v, v});
      grey.rows.push_back(v);
    }
  const std::string rgbProfile = testing::minimalProfile("RGB "), greyProfile = testing::minimalProfile("GRAY");
  // PNG stores gamma and primaries times 100000, so 45455 is 0.45455, about 1/2.2.
  const std::string srgbGamma = testing::be32s({45455});
  // In the gamma cases, 100000 is 1.0, far from sRGB, so that PNG stays; with an sRGB chunk beside
  // it, it is converted. The rounded primaries are off by one unit, such as 63999 for 0.64, and
  // still pass as sRGB, while a red at 0.708 does not. For the turned case, substr(6) drops the
  // "Exif" prefix with its two zero bytes, which JPEG data carries and a PNG's eXIf chunk does
  // not.
  const struct {
    const char* name;
    std::string png;
    int components;       // of the JPEG data; 0: the PNG stays PNG
    std::string profile;  // that the JPEG data carries
    int orientation = 0;
  } cases[] = {
      {"colour profile", testing::withChunk(photo, "iCCP", testing::iccpData(rgbProfile)), 3, rgbProfile},
      {"colour profile on grey pixels", testing::withChunk(testing::writePng(greyPixels), "iCCP", testing::iccpData(rgbProfile)),
       3, rgbProfile},
      {"grey profile", testing::withChunk(testing::writePng(grey), "iCCP", testing::iccpData(greyProfile)), 1, greyProfile},
      {"grey profile on colour pixels", testing::withChunk(photo, "iCCP", testing::iccpData(greyProfile)), 0, {}},
      {"unreadable profile", testing::withChunk(photo, "iCCP", std::string("icc\0\0xyz", 8)), 0, {}},
      {"linear gamma", testing::withChunk(photo, "gAMA", testing::be32s({100000})), 0, {}},
      {"wide primaries",
       testing::withChunk(testing::withChunk(photo, "cHRM", testing::be32s({31270, 32900, 70800, 29200, 17000, 79700, 13100, 4600})),
                          "gAMA", srgbGamma),
       0, {}},
      {"sRGB's gamma and primaries, rounded",
       testing::withChunk(testing::withChunk(photo, "cHRM", testing::be32s({31269, 32899, 63999, 33001, 30000, 60000, 15000, 5999})),
                          "gAMA", srgbGamma),
       3, {}},
      {"sRGB chunk before another gamma", testing::withChunk(testing::withChunk(photo, "gAMA", testing::be32s({100000})), "sRGB", std::string(1, '\0')),
       3, {}},
      {"turned", testing::withChunk(photo, "eXIf", orientationExif(6).substr(6)), 3, {}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageCounters counters;
    ImageBytes out = OptimizeData(c.png, "p.png", pngSettings(true), counters);
    if (c.components == 0) {
      EXPECT_EQ(out.action, ImageAction::Recompressed);
      EXPECT_EQ(out.data.substr(0, 4), "\x89PNG");
      continue;
    }
    ASSERT_EQ(out.action, ImageAction::ConvertedToJpeg);
    testing::JpegFacts f = testing::inspectJpeg(out.data);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.components, c.components);
    std::string profile;
    int orientation = 0;
    for (const auto& [marker, payload] : f.markers) {
      // A profile travels in APP2 segments: 12 bytes of name with its closing zero, then one byte
      // each for the piece's number and the count of pieces. The profile therefore starts at 14,
      // and pieces are joined in file order.
      if (marker == 0xE2 && payload.compare(0, 12, std::string("ICC_PROFILE", 12)) == 0) profile += payload.substr(14);
      if (marker == 0xE1) orientation = exifOrientation(payload);
    }
    // Cases without a profile compare against an empty string, so a profile that was added unasked
    // fails too.
    EXPECT_EQ(profile, c.profile);
    EXPECT_EQ(orientation, c.orientation);
  }
}

// At a high quality a converted picture keeps sharp coloured edges.
TEST(ImageRoute, AConvertedPngAtHighQualityKeepsItsColourDetail) {
  const testing::PngPicture edges = testing::colourEdges();
  Settings settings = pngSettings(true);
  // Replaces the quality of 70 from the shared settings. Colour stored at reduced resolution would
  // smear these edges and raise the mean error checked below.
  settings.set("JPEGquality", 100LL);
  ImageCounters counters;
  ImageBytes out = OptimizeData(testing::writePng(edges), "edges.png", settings, counters);
  ASSERT_EQ(out.action, ImageAction::ConvertedToJpeg);
  EXPECT_LT(testing::meanJpegError(out.data, edges), 4.0);
}

TEST(ImageRoute, AnAnimatedPngIsNeitherConvertedNorRewritten) {
  std::string animated = photoPng(64, 64, false);
  // Byte 33 is just past the signature (8) and the header chunk (4 + 4 + 13 + 4 = 25), so acTL
  // stands before the image data, as an animation requires. It announces 2 frames. The literal is
  // split after \x08 because the "ac" that follows would be read as more hex digits, and the
  // length 20 keeps the zero bytes.
  animated.insert(33, std::string("\0\0\0\x08" "acTL" "\0\0\0\x02\0\0\0\0" "\0\0\0\0", 20));
  ImageCounters counters;
  ImageBytes out = OptimizeData(animated, "anim.png", pngSettings(true, 2), counters);
  EXPECT_EQ(out.action, ImageAction::KeptNotSmaller);
  EXPECT_EQ(out.data, animated);
  // It counts as a PNG seen under ConvertPNG, even though its bytes come back untouched.
  EXPECT_EQ(counters.PNGtotal, 1);
}

TEST(ImageRoute, KindsAndStatusLines) {
  const struct {
    const char* name;
    ImageKind kind;
  } kinds[] = {{"a.jpg", ImageKind::Jpeg}, {"A.JPEG", ImageKind::Jpeg}, {"b.jpe", ImageKind::Jpeg},
               {"c.jfif", ImageKind::Jpeg}, {"d.JIF", ImageKind::Jpeg}, {"e.PNG", ImageKind::Png},
               {"x.jpg.png", ImageKind::Png}, {"photo.png.html", ImageKind::None}, {"f.gif", ImageKind::None}, {"page.html", ImageKind::None}};
  // Case does not matter and only the last extension decides: x.jpg.png is a PNG, photo.png.html
  // is no image.
  for (const auto& k : kinds) EXPECT_EQ(imageKindOf(k.name), k.kind) << k.name;

  Settings s = pngSettings(false);
  // The request to wait starts above 200000 bytes, not at it, and the 900000-byte JPEG below gets
  // none. An empty text stands for a file that will not be optimized, be it switched off or no
  // image.
  EXPECT_EQ(imageStatusText("a.png", 200000, s), "Optimizing PNG image");
  EXPECT_EQ(imageStatusText("a.png", 200001, s), "Optimizing PNG image - please wait");
  EXPECT_EQ(imageStatusText("a.jpg", 900000, s), "Optimizing JPEG image");
  s.set("OptimizePNGimages", false);
  EXPECT_EQ(imageStatusText("a.png", 10, s), "");
  EXPECT_EQ(imageStatusText("b.html", 10, s), "");
}

}  // namespace
}  // namespace trimora::images
