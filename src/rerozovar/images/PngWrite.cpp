// Writing: the chunks of the new file.
#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "rerozovar/images/Jpeg.h"
#include "rerozovar/images/PngStages.h"

namespace trimora::images::png {

namespace {

// The length counts only the data, while the CRC covers type and data, so start is taken after the
// length is written. The type must be exactly four bytes.
void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putBE32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.append(type);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + start), out.size() - start);
  putBE32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// Expects idat as a finished zlib stream of filtered rows matching t's bit depth and colour type;
// it is only cut into chunks here.
std::string assemble(const Target& t, const RgbaImage& img, const PngSourceInfo& info, const std::string& idat) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBE32(ihdr, img.width);
  putBE32(ihdr, img.height);
  ihdr.push_back(static_cast<char>(t.bitDepth));
  ihdr.push_back(static_cast<char>(t.colorType));
  // Compression method, filter method and interlace are all zero, so the rows in idat must not be
  // interlaced.
  ihdr.append(3, '\0');
  putChunk(out, "IHDR", ihdr);
  // Each stored string is a four-byte type followed by its data. Colour space chunks have to
  // precede PLTE and IDAT.
  for (const std::string& c : info.colorChunks) putChunk(out, std::string_view(c).substr(0, 4), std::string_view(c).substr(4));
  // Only the orientation of the source's EXIF data changes what is shown.
  if (info.orientation > 1) putChunk(out, "eXIf", std::string_view(orientationExif(info.orientation)).substr(6));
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
    // Entries past the end of tRNS count as opaque, so alphas ff, 80, ff give lastTranslucent 2
    // and the bytes ff 80. A fully opaque palette gets no tRNS.
    for (std::size_t i = 0; i < lastTranslucent; ++i) trns.push_back(static_cast<char>(t.palette[i] & 0xff));
    putChunk(out, "PLTE", plte);
    if (!trns.empty()) putChunk(out, "tRNS", trns);
    // For a palette image the background is a one-byte palette index, not a colour.
    if (t.hasBackground) putChunk(out, "bKGD", std::string(1, static_cast<char>(t.background[0])));
  } else {
    const bool grey = (t.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (t.hasKey) {
      std::string trns;
      // Key samples take two bytes each, even at a bit depth of 8 or less.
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
  // PNG limits a chunk's length to 2^31-1 bytes; 1.5 GiB becomes chunks of 1 GiB and 0.5 GiB. The
  // test for pos 0 writes one IDAT even when idat is empty.
  for (std::size_t pos = 0; pos < idat.size() || pos == 0; pos += maxChunk) {
    putChunk(out, "IDAT", std::string_view(idat).substr(pos, std::min(maxChunk, idat.size() - pos)));
    if (idat.empty()) break;
  }
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace trimora::images::png
