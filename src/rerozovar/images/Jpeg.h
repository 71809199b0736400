#pragma once
// JPEG decoding and encoding through the classic libjpeg interface. The
// decoder reads past harmless oddities but reports data that ends early or
// is corrupt as damage; CMYK and YCCK pictures stay CMYK, grey stays grey,
// everything else becomes RGB.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::images {

struct JpegPicture {
  enum class Space { Grey, Rgb, Cmyk };
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Space space = Space::Rgb;
  std::vector<std::uint8_t> pixels;  // width * height * components, row by row

  // What a re-encoding keeps of the source.
  bool sourceYcck = false;        // CMYK stored as YCCK
  bool progressive = false;
  int sampling[4][2] = {};        // per component: horizontal, vertical (0: encoder default)
  bool hasDensity = false;
  int densityUnit = 0, densityX = 1, densityY = 1;
  int orientation = 0;            // EXIF orientation, 0 when none
  std::vector<std::string> iccMarkers;  // APP2 "ICC_PROFILE" payloads, in order

  int components() const { return space == Space::Grey ? 1 : space == Space::Rgb ? 3 : 4; }
};

// Largest picture we decode; beyond it the file is left as it is.
inline constexpr std::uint64_t kMaxJpegPixels = 64'000'000;

struct JpegDecodeResult {
  // Damaged: the decoder went on past lost or corrupt picture data, so the
  // picture is not the one the file was meant to hold.
  enum class Status { Ok, Unreadable, TooLarge, Damaged, Stopped };
  Status status = Status::Unreadable;
  int warnings = 0;   // warnings of the decoder, damage among them
  std::string error;  // Unreadable, TooLarge, Damaged: why
};

JpegDecodeResult decodeJpeg(std::string_view data, JpegPicture& picture, std::stop_token stop = {});

// Encodes at an IJG quality (1..100) with optimized Huffman tables. Empty on
// failure or stop.
std::string encodeJpeg(const JpegPicture& picture, int quality, std::stop_token stop = {});

// The quality handed to the encoder for the JPEG quality setting: one less
// than the setting between 2 and 99, the setting itself otherwise.
int jpegEncoderQuality(long long setting);

// The EXIF orientation in an APP1 payload ("Exif\0\0" + TIFF), 0 when none.
int exifOrientation(std::string_view app1);
// An APP1 payload that holds only that orientation.
std::string orientationExif(int orientation);
// The APP2 "ICC_PROFILE" payloads that carry the profile, in order (as
// JpegPicture::iccMarkers holds them); none for a profile too large for 255.
std::vector<std::string> iccMarkersFor(const std::string& profile);

}  // namespace trimora::images
