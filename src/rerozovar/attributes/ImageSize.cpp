#include "rerozovar/attributes/ImageSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/Files.h"
#include "rerozovar/images/Jpeg.h"

namespace trimora::attributes {

namespace {

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}
std::uint32_t le16(const unsigned char* p) { return p[0] | (std::uint32_t(p[1]) << 8); }

std::optional<ImageSize> sized(std::uint32_t w, std::uint32_t h) {
  if (w == 0 || h == 0) return std::nullopt;
  return ImageSize{static_cast<long>(w), static_cast<long>(h)};
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size as shown: EXIF orientations 5 to 8 turn the picture a quarter.
ImageSize turned(ImageSize stored, int orientation) {
  if (orientation >= 5 && orientation <= 8) return ImageSize{stored.height, stored.width};
  return stored;
}

// A reader of bytes at an offset: fills buf with n bytes, false when short.
using ReadAt = std::function<bool(std::uint64_t offset, unsigned char* buf, std::size_t n)>;

std::optional<ImageSize> measure(const ReadAt& read) {
  unsigned char head[26];
  if (!read(0, head, 4)) return std::nullopt;
  // PNG: signature, then the IHDR chunk with width and height; an eXIf
  // chunk before the picture data may turn it, as in a JPEG.
  if (std::memcmp(head, kPngSignature, 4) == 0) {
    if (!read(0, head, 24)) return std::nullopt;
    if (std::memcmp(head, kPngSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
      return std::nullopt;
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    const auto size = sized(w, h);
    std::uint64_t at = 8 + 8 + be32(head + 8) + 4;  // behind IHDR
    for (int chunks = 0; size && chunks < 1000; ++chunks) {
      unsigned char c[8];
      if (!read(at, c, 8) || std::memcmp(c + 4, "IDAT", 4) == 0) break;
      const std::uint32_t length = be32(c);
      if (std::memcmp(c + 4, "eXIf", 4) == 0) {
        // The orientation stands in the first directory, near the start.
        const std::size_t n = std::min<std::uint32_t>(length, 1 << 20);
        std::string exif(6 + n, '\0');
        exif.replace(0, 6, "Exif\0\0", 6);
        if (read(at + 8, reinterpret_cast<unsigned char*>(exif.data()) + 6, n))
          return turned(*size, images::exifOrientation(exif));
        break;
      }
      at += 12 + std::uint64_t{length};
    }
    return size;
  }
  // GIF: the logical screen's size follows the six-byte version.
  if (std::memcmp(head, "GIF8", 4) == 0) {
    if (!read(0, head, 10)) return std::nullopt;
    if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0)
      return std::nullopt;
    return sized(le16(head + 6), le16(head + 8));
  }
  // JPEG: walk the segments up to the scan. The frame gives the size as
  // stored; the EXIF orientation, which browsers apply, may turn it (read
  // as the JPEG decoder reads it: the first EXIF block that names one).
  if (head[0] == 0xFF && head[1] == 0xD8) {
    std::optional<ImageSize> frameSize;
    int orientation = 0;
    auto shown = [&]() -> std::optional<ImageSize> {
      if (!frameSize) return std::nullopt;
      return turned(*frameSize, orientation);
    };
    std::uint64_t at = 2;
    for (int segments = 0; segments < 100000; ++segments) {
      // Once the frame is read, what follows it up to the scan can only
      // turn it: a file cut short there still has its size.
      unsigned char m[9];
      if (!read(at, m, 2)) return shown();
      if (m[0] != 0xFF) return shown();
      unsigned char marker = m[1];
      // Fill bytes: any number of 0xFF before the marker code.
      while (marker == 0xFF) {
        ++at;
        if (!read(at, m, 2)) return shown();
        marker = m[1];
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;  // markers without a length
        continue;
      }
      if (marker == 0xD9 || marker == 0xDA) return shown();  // nothing without a frame before
      if (!read(at + 2, m, 2)) return shown();
      const std::uint32_t length = be16(m);
      if (length < 2) return shown();
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                         marker != 0xC8 && marker != 0xCC;
      if (frame && !frameSize) {
        if (length < 7 || !read(at + 4, m, 5)) return std::nullopt;
        frameSize = sized(be16(m + 3), be16(m + 1));
        if (!frameSize) return std::nullopt;
      } else if (marker == 0xE1 && orientation == 0 && length >= 8) {
        std::string payload(length - 2, '\0');
        if (read(at + 4, reinterpret_cast<unsigned char*>(payload.data()), payload.size()))
          orientation = images::exifOrientation(payload);
      }
      at += 2 + length;
    }
    return shown();
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageSize> measureImageHeader(std::string_view bytes) {
  return measure([bytes](std::uint64_t offset, unsigned char* buf, std::size_t n) {
    if (offset > bytes.size() || bytes.size() - offset < n) return false;
    std::memcpy(buf, bytes.data() + offset, n);
    return true;
  });
}

std::optional<ImageSize> measureImageFile(const std::string& path) {
  // A named pipe or a device of that name is no picture, and is never
  // waited for.
  int fd = -1;
  struct stat st {};
  if (!platform::openForReading(path, fd, st)) return std::nullopt;
  // The first block serves most images; later JPEG segments are read as needed.
  unsigned char block[4096];
  const ssize_t got = ::pread(fd, block, sizeof block, 0);
  const std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
  auto result = measure([&](std::uint64_t offset, unsigned char* buf, std::size_t n) {
    if (offset + n <= have) {
      std::memcpy(buf, block + offset, n);
      return true;
    }
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
      if (r <= 0) return false;
      done += static_cast<std::size_t>(r);
    }
    return true;
  });
  ::close(fd);
  return result;
}

}  // namespace trimora::attributes
