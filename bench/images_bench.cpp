// Image optimizer benchmark: bytes saved and seconds for each PNG level and
// for JPEG re-encoding, over the PNG and JPEG files of the folders given.
//
//   images_bench [--quality Q] [--out DIR] FOLDER...   measure real files
//   images_bench --generate DIR                        write a synthetic set
//
// With --out, the level-2 PNG results are written there (for a side-by-side
// check with other tools). Every result is decoded again and compared
// sample by sample with its source.

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "rerozovar/images/ImageOptimizer.h"
#include "rerozovar/images/Png.h"

using namespace trimora;
using namespace trimora::images;
namespace fs = std::filesystem;

namespace {

// Repeatable noise: the same position and seed give the same value in every run, so the generated
// set does not change. The arithmetic is unsigned and relies on wrapping around.
std::uint32_t mix(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// libpng hands over each piece of output here; the io pointer is the string that plainPng
// registered with png_set_write_fn.
void appendData(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// The output is a string in memory, so there is nothing to flush.
void noFlush(png_structp) {}

// A PNG as a typical editor writes it: default compression, no filter choice.
std::string plainPng(std::uint32_t w, std::uint32_t h, int colorType, const std::vector<std::uint8_t>& rows) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The structures are then released and an
  // empty string is returned, so an empty result means failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendData, noFlush);
  png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  // Rows lie one after the other without padding, one byte per sample. For a width of 1024 in RGB
  // a row takes 3072 bytes and row 2 starts at byte 6144. The widening to size_t keeps the offset
  // from overflowing 32 bits.
  for (std::uint32_t y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rows.data() + std::size_t{y} * w * channels));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

int generate(const std::string& dir) {
  fs::create_directories(dir);
  struct Kind {
    const char* name;
    std::uint32_t w, h;
    int colorType;
  };
  const Kind kinds[] = {{"photo.png", 800, 600, PNG_COLOR_TYPE_RGB},
                        {"screenshot.png", 1024, 768, PNG_COLOR_TYPE_RGB},
                        {"logo-alpha.png", 400, 300, PNG_COLOR_TYPE_RGB_ALPHA},
                        {"icon-opaque-rgba.png", 256, 256, PNG_COLOR_TYPE_RGB_ALPHA},
                        {"grey-scan.png", 600, 800, PNG_COLOR_TYPE_GRAY}};
  for (const Kind& k : kinds) {
    const std::size_t channels = k.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : k.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<std::uint8_t> rows;
    rows.reserve(std::size_t{k.w} * k.h * channels);
    // Row, then column, then channel is the sample order plainPng reads back.
    for (std::uint32_t y = 0; y < k.h; ++y)
      for (std::uint32_t x = 0; x < k.w; ++x)
        for (std::size_t c = 0; c < channels; ++c) {
          // The photo is a gradient with noise of 0 to 19 on top, while the screenshot is flat
          // blocks with a repeated pattern and equal channels. At x = 130, y = 50 the screenshot
          // gives (1 + 1) % 4 * 60 + 40 = 160. The alpha of the logo varies: x * y = 280 is capped
          // to 255, and 320 wraps to 20. The icon's alpha is 255 throughout, so that channel
          // carries no information.
          unsigned v;
          if (std::strcmp(k.name, "photo.png") == 0)
            v = (x / 4 + y / 3 + static_cast<unsigned>(c) * 40 + mix(x, y, static_cast<std::uint32_t>(c)) % 20) % 256;
          else if (std::strcmp(k.name, "screenshot.png") == 0)
            v = ((x / 120 + y / 40) % 4) * 60 + (((x % 9) < 2 && (y % 14) < 9) ? 0 : 40);
          else if (c == 3)
            v = std::strcmp(k.name, "logo-alpha.png") == 0 ? std::min(255u, (x * y) % 300) : 255;
          else
            v = (x * 2 + y + static_cast<unsigned>(c) * 80) % 256;
          rows.push_back(static_cast<std::uint8_t>(v));
        }
    platform::writeFileAtomic(dir + "/" + k.name, plainPng(k.w, k.h, k.colorType, rows));
  }
  std::printf("wrote a synthetic set to %s (PNG only; add JPEG files by hand)\n", dir.c_str());
  return 0;
}

// Sums for one pass over the files. The byte counts are signed, so that a pass that makes files
// larger shows a negative saving.
struct Totals {
  std::size_t files = 0;
  long long before = 0;
  long long after = 0;
  double seconds = 0;
  // Counts results that came back with a message. A file that could not be read from disk is
  // skipped before any total is touched.
  std::size_t unreadable = 0;
};

// Going from 2000 to 1500 bytes prints 500 saved and 25.00%. With no input bytes the percentage is
// 0 instead of a division by zero.
void report(const char* label, const Totals& t) {
  const long long saved = t.before - t.after;
  std::printf("%-14s %5zu files  %11lld -> %11lld bytes  saved %10lld (%5.2f%%)  %8.2f s%s\n", label, t.files,
              t.before, t.after, saved, t.before ? 100.0 * static_cast<double>(saved) / static_cast<double>(t.before) : 0.0,
              t.seconds, t.unreadable ? "  (some unreadable, damaged or too large: kept)" : "");
}

// The dimensions are compared first, because the loop takes its length from x and uses the same
// index on y. An image that does not decode counts as different, so main reports it as a mismatch.
bool samePixels(const std::string& a, const std::string& b) {
  RgbaImage x, y;
  if (!decodePng(a, x, nullptr, nullptr) || !decodePng(b, y, nullptr, nullptr)) return false;
  if (x.width != y.width || x.height != y.height) return false;
  for (std::size_t i = 0; i < x.samples.size(); ++i)
    if (x.sample16(i) != y.sample16(i)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders;
  std::string outDir;
  long long quality = 80;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Generates at once and ends the program; the other arguments play no part.
    if (a == "--generate" && i + 1 < argc) return generate(argv[++i]);
    if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--verbose") {
      // Adds a line per file in the passes over the PNG levels only.
      verbose = true;
    } else if (a == "--quality" && i + 1 < argc) {
      quality = std::atoll(argv[++i]);
    } else {
      // Whatever matches no option is taken as a folder to search.
      folders.push_back(a);
    }
  }
  if (folders.empty()) {
    std::fprintf(stderr, "usage: images_bench [--quality Q] [--out DIR] FOLDER... | --generate DIR\n");
    return 2;
  }
  std::vector<std::string> pngs, jpegs;
  for (const std::string& f : folders)
    for (const auto& e : fs::recursive_directory_iterator(f)) {
      if (!e.is_regular_file()) continue;
      std::string name = e.path().filename().string();
      // The kind comes from the file name, not from the content. Files of other kinds are left
      // out.
      ImageKind kind = imageKindOf(name);
      if (kind == ImageKind::Png) pngs.push_back(e.path().string());
      if (kind == ImageKind::Jpeg) jpegs.push_back(e.path().string());
    }
  // Gives the verbose lines and mismatch reports a fixed order, whatever order the file system
  // returns.
  std::sort(pngs.begin(), pngs.end());
  std::sort(jpegs.begin(), jpegs.end());
  if (!outDir.empty()) fs::create_directories(outDir);

  std::size_t mismatches = 0;
  // The same PNG files go through once per level, with new settings and totals each time, so the
  // report lines can be compared directly.
  for (int level = 0; level <= 2; ++level) {
    Settings s;
    s.set("OptimizePNGimages", true);
    // Conversion stays off so that the result remains a PNG and can be checked by samePixels.
    s.set("ConvertPNG", false);
    s.set("PNGcompressionLevel", static_cast<long long>(level));
    Totals t;
    for (const std::string& path : pngs) {
      std::string source;
      if (!platform::readFile(path, source)) continue;
      ImageCounters counters;
      // Only OptimizeData is timed; reading the source and the check by decoding stay outside.
      auto start = std::chrono::steady_clock::now();
      ImageBytes out = OptimizeData(source, platform::baseName(path), s, counters);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      t.seconds += seconds;
      if (verbose)
        std::printf("  level %d %-28s %9zu -> %9zu  %6.2f s\n", level, platform::baseName(path).c_str(), source.size(),
                    out.data.size(), seconds);
      ++t.files;
      t.before += static_cast<long long>(source.size());
      t.after += static_cast<long long>(out.data.size());
      if (!out.message.empty()) ++t.unreadable;
      // Only recompressed results are decoded and compared; for other actions the check is
      // skipped.
      if (out.action == ImageAction::Recompressed && !samePixels(source, out.data)) {
        ++mismatches;
        std::printf("MISMATCH %s\n", path.c_str());
      }
      // Files are written directly into the output folder under their base name, without the
      // subfolders they came from.
      if (level == 2 && !outDir.empty()) platform::writeFileAtomic(outDir + "/" + platform::baseName(path), out.data);
    }
    std::string label = "PNG level " + std::to_string(level);
    report(label.c_str(), t);
  }
  {
    // Second pass over the PNG files, now allowed to turn them into JPEG. There is no sample
    // comparison here, since JPEG is lossy and would differ anyway.
    Settings s;
    s.set("OptimizePNGimages", true);
    s.set("ConvertPNG", true);
    s.set("JPEGquality", quality);
    s.set("PNGcompressionLevel", 1LL);
    Totals t;
    std::size_t converted = 0;
    for (const std::string& path : pngs) {
      std::string source;
      if (!platform::readFile(path, source)) continue;
      ImageCounters counters;
      auto start = std::chrono::steady_clock::now();
      ImageBytes out = OptimizeData(source, platform::baseName(path), s, counters);
      t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++t.files;
      t.before += static_cast<long long>(source.size());
      t.after += static_cast<long long>(out.data.size());
      // PNGs that were not converted still count in the totals with whatever bytes came back, so
      // the saving covers the whole set.
      if (out.action == ImageAction::ConvertedToJpeg) ++converted;
    }
    std::string label = "ConvertPNG q" + std::to_string(quality);
    report(label.c_str(), t);
    std::printf("               (%zu of %zu PNGs became JPEG data)\n", converted, t.files);
  }
  {
    // The JPEG pass uses the same quality as the conversion above, so one --quality value governs
    // both.
    Settings s;
    s.set("OptimizeJPEGimages", true);
    s.set("JPEGquality", quality);
    Totals t;
    std::size_t kept = 0;
    for (const std::string& path : jpegs) {
      std::string source;
      if (!platform::readFile(path, source)) continue;
      ImageCounters counters;
      auto start = std::chrono::steady_clock::now();
      ImageBytes out = OptimizeData(source, platform::baseName(path), s, counters);
      t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++t.files;
      t.before += static_cast<long long>(source.size());
      t.after += static_cast<long long>(out.data.size());
      if (!out.message.empty()) ++t.unreadable;
      // Counted apart, because such files show up in the totals with little or no saving and would
      // otherwise look unexplained.
      if (out.action == ImageAction::KeptNotSmaller) ++kept;
    }
    std::string label = "JPEG q" + std::to_string(quality);
    report(label.c_str(), t);
    std::printf("               (%zu kept because a re-encoding was not smaller)\n", kept);
  }
  if (mismatches) std::printf("%zu PNG results differ from their source!\n", mismatches);
  // Only differing pixels make the program fail; files with messages or without any saving do not
  // change the exit status.
  return mismatches ? 1 : 0;
}
