#pragma once
// Lossless PNG recompression: libpng decodes every variant, the reductions
// (colour type, bit depth, palette) and the filter and deflate trials are
// our own, and so is the chunk writer.

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TaskSpreader.h"

namespace trimora::images {

// Pixels of any PNG widened to RGBA. Sources of 8 bits or fewer keep their
// values in 0..255 (sixteenBit false), 16-bit sources keep 0..65535. No
// gamma correction is applied.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool sixteenBit = false;
  std::vector<std::uint16_t> samples;  // width * height * 4, row by row

  std::uint16_t maxValue() const { return sixteenBit ? 65535 : 255; }
  // Some pixel is not fully opaque: the picture has a mask.
  bool hasTransparency() const;
  // The sample widened to 16 bits (an 8-bit value v reads v * 257).
  std::uint16_t sample16(std::size_t index) const {
    return sixteenBit ? samples[index] : static_cast<std::uint16_t>(samples[index] * 257);
  }
};

// What the decoder learned of the file besides its pixels.
struct PngSourceInfo {
  int colorType = 0;
  int bitDepth = 0;
  bool interlaced = false;
  bool animated = false;  // an acTL chunk: more than the default image
  bool hasBackground = false;
  std::uint16_t background[3] = {0, 0, 0};  // bKGD as RGB in the image's sample range
  // gAMA, cHRM, sRGB and iCCP as found: each the chunk type followed by its data.
  std::vector<std::string> colorChunks;
  // The iCCP profile inflated; empty when there is none or it cannot be read.
  std::string iccProfile;
  // The EXIF orientation of an eXIf chunk before the image data (where
  // browsers look for it), 0 when none.
  int orientation = 0;

  // The colour space the profile is for ("RGB ", "GRAY"), empty without one.
  std::string_view iccSpace() const {
    return iccProfile.size() >= 20 ? std::string_view(iccProfile).substr(16, 4) : std::string_view();
  }
  // The colours mean what they would without any colour chunk, in sRGB:
  // none, an sRGB chunk, or a gamma and primaries that round to sRGB's.
  bool plainSrgb() const;
};

// Largest picture we decode; beyond it the file is left as it is.
inline constexpr std::uint64_t kMaxPngPixels = 25'000'000;

// The size a PNG file's header gives, read without decoding (0 x 0 when
// the data has no header).
struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
  bool tooLarge() const { return pixels() > kMaxPngPixels; }
};
PngSize pngHeaderSize(std::string_view data);

// Decodes PNG data. False with a reason when the data is not a complete,
// readable PNG.
bool decodePng(std::string_view data, RgbaImage& image, PngSourceInfo* info, std::string* error);
// Whether data is a complete, readable PNG of the image's pixels (whatever
// its bit depth), decoded a row at a time: no second picture is held.
bool decodesTo(std::string_view data, const RgbaImage& image);

struct PngOptions {
  int level = 0;                      // 0, 1 or 2: increasing effort
  bool noColorTypeReduction = false;  // keep the source's colour type
  // Where the picture's trials run side by side: the threads the caller
  // lends (a processing run: its idle workers); none: threads of the
  // picture's own, one per hardware thread. The file made is the same
  // whatever threads ran the trials.
  platform::TaskSpreader* threads = nullptr;
};

struct PngResult {
  enum class Status { Optimized, NotSmaller, Unreadable, TooLarge, Animated, Stopped };
  Status status = Status::Unreadable;
  std::string data;   // Optimized: the new file; otherwise empty
  std::string error;  // Unreadable: why; TooLarge: its size ("6000 x 6000 pixels")
};

// Recompresses a PNG without changing a single sample. Never returns data
// that is not smaller than the source.
PngResult optimizePng(std::string_view source, const PngOptions& options, std::stop_token stop = {});

}  // namespace trimora::images
