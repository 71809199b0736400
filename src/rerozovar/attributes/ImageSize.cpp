#include "rerozovar/attributes/ImageSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/Files.h"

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

// A reader of bytes at an offset: fills buf with n bytes, false when short.
using ReadAt = std::function<bool(std::uint64_t offset, unsigned char* buf, std::size_t n)>;

std::optional<ImageSize> measure(const ReadAt& read) {
  unsigned char head[26];
  if (!read(0, head, 4)) return std::nullopt;
  // PNG: signature, then the IHDR chunk with width and height.
  if (std::memcmp(head, kPngSignature, 4) == 0) {
    if (!read(0, head, 24)) return std::nullopt;
    if (std::memcmp(head, kPngSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
      return std::nullopt;
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return sized(w, h);
  }
  // GIF: the logical screen's size follows the six-byte version.
  if (std::memcmp(head, "GIF8", 4) == 0) {
    if (!read(0, head, 10)) return std::nullopt;
    if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0)
      return std::nullopt;
    return sized(le16(head + 6), le16(head + 8));
  }
  // JPEG: walk the segments up to the first start of frame.
  if (head[0] == 0xFF && head[1] == 0xD8) {
    std::uint64_t at = 2;
    for (int segments = 0; segments < 100000; ++segments) {
      unsigned char m[9];
      if (!read(at, m, 2)) return std::nullopt;
      if (m[0] != 0xFF) return std::nullopt;
      unsigned char marker = m[1];
      // Fill bytes: any number of 0xFF before the marker code.
      while (marker == 0xFF) {
        ++at;
        if (!read(at, m, 2)) return std::nullopt;
        marker = m[1];
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;  // markers without a length
        continue;
      }
      if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
      if (!read(at + 2, m, 2)) return std::nullopt;
      const std::uint32_t length = be16(m);
      if (length < 2) return std::nullopt;
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                         marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (length < 7 || !read(at + 4, m, 5)) return std::nullopt;
        return sized(be16(m + 3), be16(m + 1));
      }
      at += 2 + length;
    }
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
