#pragma once
// Test images made on the spot with libpng and libjpeg, and a reference
// decoder that widens any PNG to 16-bit RGBA by libpng's own transforms.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::images::testing {

struct PngPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int colorType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> rows;  // packed scanlines, rowBytes each
  std::vector<std::uint8_t> palette;  // RGB triples
  std::vector<std::uint8_t> paletteAlpha;
  std::optional<std::vector<std::uint16_t>> transparentColour;  // grey: 1 value, RGB: 3
  std::optional<std::vector<std::uint16_t>> background;         // palette: index; grey: 1; RGB: 3
  bool gamma = false;
  std::string icc;  // iCCP profile bytes when not empty
  std::string text; // a tEXt comment when not empty
};

std::size_t rowBytes(const PngPicture& pic);
std::string writePng(const PngPicture& pic);
// A plain grey PNG of that size, for a page's image to be measured.
std::string greyPng(std::uint32_t width, std::uint32_t height);

// Samples of a deterministic picture: a soft gradient with noise, so that it
// compresses like a photograph rather than like flat art.
std::uint32_t noise(std::uint32_t x, std::uint32_t y, std::uint32_t seed);

struct Rgba16 {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint16_t> samples;
};
// Any PNG widened to 16-bit RGBA; empty when libpng refuses the data.
std::optional<Rgba16> referenceDecode(std::string_view png);

struct PngHeader {
  int colorType = -1;
  int bitDepth = 0;
};
PngHeader pngHeader(std::string_view png);
// The data of the first chunk of that type, or nullopt.
std::optional<std::string> pngChunk(std::string_view png, std::string_view type);
// The PNG with a chunk of that type and data put right after its header.
std::string withChunk(std::string_view png, std::string_view type, std::string_view data);
// An ICC header that libpng accepts, for the colour space "RGB " or "GRAY".
std::string minimalProfile(std::string_view space = "RGB ");
// The data of an iCCP chunk that holds the profile.
std::string iccpData(std::string_view profile);
// The values as 32-bit big-endian numbers, as PNG chunks hold them.
std::string be32s(std::initializer_list<std::uint32_t> values);

// A JPEG from raw samples (components 1, 3 or 4) with extra APPn markers
// written after the header (marker code, payload).
std::string writeJpeg(std::uint32_t width, std::uint32_t height, int components, const std::vector<std::uint8_t>& pixels,
                      int quality, const std::vector<std::pair<int, std::string>>& markers = {},
                      bool ycck = false);
std::vector<std::uint8_t> photoPixels(std::uint32_t width, std::uint32_t height, int components);
// A photograph-like RGBA PNG whose alpha varies (no setting turns it into
// JPEG data): large enough, at a few hundred pixels a side, for its trials
// to take a while each.
std::string translucentPhotoPng(std::uint32_t width, std::uint32_t height);

// Sharp coloured edges (two columns red, the next two blue) over noise, an
// RGB picture that JPEG data at quality 100 holds in fewer bytes.
PngPicture colourEdges();
// How far, on average per sample, decoded JPEG data is from an 8-bit RGB
// picture; a large number when it does not decode to one of its size.
double meanJpegError(std::string_view jpeg, const PngPicture& rgb);

struct JpegFacts {
  bool ok = false;
  int components = 0;
  int colorSpace = 0;  // J_COLOR_SPACE of the file
  std::uint32_t width = 0, height = 0;
  std::vector<std::vector<unsigned>> quantTables;  // in natural order
  std::vector<std::pair<int, std::string>> markers;  // APP1 and APP2 payloads
};
JpegFacts inspectJpeg(std::string_view data);

std::string makeTempDir();
std::string readAll(const std::string& path);
void writeAll(const std::string& path, std::string_view data);

}  // namespace trimora::images::testing
