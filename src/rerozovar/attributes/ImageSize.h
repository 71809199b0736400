#pragma once
// The pixel size of an image as a browser shows it, read from its header:
// PNG (IHDR), GIF (the logical screen) and JPEG (the first start-of-frame
// segment); width and height are swapped when the picture's EXIF
// orientation (a JPEG's APP1 segment, a PNG's eXIf chunk before its
// picture data) turns it a quarter, as browsers show it. Nothing is
// decoded; the file is read chunk by chunk or segment by segment up to
// its picture data, so a large picture costs a few small reads.

#include <optional>
#include <string>
#include <string_view>

namespace trimora::attributes {

struct ImageSize {
  long width = 0;
  long height = 0;
  bool operator==(const ImageSize&) const = default;
};

// The size from the first bytes of an image (a whole JPEG when its frame
// header lies further in); nothing when the bytes are no PNG, GIF or JPEG,
// are cut short, or give a zero size.
std::optional<ImageSize> measureImageHeader(std::string_view bytes);

// The size of the image file at path; nothing when it cannot be read or is
// no measurable picture (a folder, another format, a damaged header).
std::optional<ImageSize> measureImageFile(const std::string& path);

}  // namespace trimora::attributes
