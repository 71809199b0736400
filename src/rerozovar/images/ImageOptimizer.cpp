#include "rerozovar/images/ImageOptimizer.h"

#include <algorithm>
#include <chrono>

#include "app/FileKinds.h"
#include "rerozovar/images/PngStages.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "rerozovar/images/Jpeg.h"
#include "rerozovar/images/Png.h"
#include "text/Text.h"

namespace trimora::images {

namespace {

// Each worker's allocator keeps what its pictures freed, for its next
// one; what a large picture used goes back to the system once it is done,
// or every worker would in time hold a large picture's memory of its own.
constexpr std::size_t kReleasedFrom = std::size_t{24} << 20;

bool allGrey(const RgbaImage& img) {
  const std::size_t n = img.samples.size();
  for (std::size_t i = 0; i < n; i += 4)
    if (img.samples[i] != img.samples[i + 1] || img.samples[i + 1] != img.samples[i + 2]) return false;
  return true;
}

bool hasIccChunk(const PngSourceInfo& info) {
  return std::any_of(info.colorChunks.begin(), info.colorChunks.end(),
                     [](const std::string& c) { return c.compare(0, 4, "iCCP") == 0; });
}

// JPEG data shows the picture's colours only when it can say what the PNG
// says of them: a profile of the JPEG's kind goes along, and without one
// the colours are taken as sRGB. Other gammas and primaries have no place
// in a JPEG, so such a PNG stays PNG.
bool jpegKeepsColours(const PngSourceInfo& info, bool grey) {
  if (hasIccChunk(info)) return info.iccSpace() == "RGB " || (info.iccSpace() == "GRAY" && grey);
  return info.plainSrgb();
}

// From this encoder quality on, a converted picture keeps its colours at
// full resolution: halved colour detail costs sharp coloured edges more
// than such a quality lets go.
constexpr int kFullChromaQuality = 90;

// An opaque PNG picture as JPEG input: grey when every pixel is grey and no
// colour profile asks for colour, 16-bit samples rounded to 8, with the
// PNG's profile and orientation.
JpegPicture jpegInputOf(const RgbaImage& img, const PngSourceInfo& info, bool grey, int quality) {
  JpegPicture p;
  p.width = img.width;
  p.height = img.height;
  p.space = grey ? JpegPicture::Space::Grey : JpegPicture::Space::Rgb;
  if (!grey && quality >= kFullChromaQuality)
    for (auto& factors : p.sampling) factors[0] = factors[1] = 1;
  p.orientation = info.orientation;
  p.iccMarkers = iccMarkersFor(info.iccProfile);
  const std::size_t n = img.samples.size();
  auto to8 = [&](std::uint16_t v) {
    return static_cast<std::uint8_t>(img.sixteenBit ? (v * 255u + 32767u) / 65535u : v);
  };
  p.pixels.reserve(n / 4 * static_cast<std::size_t>(p.components()));
  for (std::size_t i = 0; i < n; i += 4) {
    p.pixels.push_back(to8(img.samples[i]));
    if (!grey) {
      p.pixels.push_back(to8(img.samples[i + 1]));
      p.pixels.push_back(to8(img.samples[i + 2]));
    }
  }
  return p;
}

ImageBytes keep(ImageAction action, std::string_view source, std::string message = {}) {
  return ImageBytes{action, std::string(source), std::move(message)};
}

ImageBytes optimizeJpeg(std::string_view source, const Settings& settings, std::stop_token stop) {
  const long long quality = settings.getInt("JPEGquality");
  if (quality == 100) return keep(ImageAction::KeptQuality100, source);
  JpegPicture picture;
  JpegDecodeResult decoded = decodeJpeg(source, picture, stop);
  switch (decoded.status) {
    case JpegDecodeResult::Status::Ok: break;
    case JpegDecodeResult::Status::Stopped: return keep(ImageAction::KeptStopped, source);
    case JpegDecodeResult::Status::TooLarge:
      return keep(ImageAction::KeptTooLarge, source, decoded.error);
    case JpegDecodeResult::Status::Damaged:
      return keep(ImageAction::KeptDamaged, source, decoded.error);
    case JpegDecodeResult::Status::Unreadable:
      return keep(ImageAction::KeptUnreadable, source, decoded.error);
  }
  std::string encoded = encodeJpeg(picture, jpegEncoderQuality(quality), stop);
  if (stop.stop_requested()) return keep(ImageAction::KeptStopped, source);
  if (encoded.empty()) return keep(ImageAction::KeptUnreadable, source, "the picture could not be encoded");
  // A re-encoding that is not smaller only loses quality.
  if (encoded.size() >= source.size()) return keep(ImageAction::KeptNotSmaller, source);
  return ImageBytes{ImageAction::Recompressed, std::move(encoded), {}};
}

ImageBytes optimizePngData(std::string_view source, const Settings& settings, ImageCounters& counters,
                           std::stop_token stop, platform::TaskSpreader* threads, ImageBudgets* budgets) {
  // The image's share of the memory: by its size in pixels, the decoded
  // picture (four 16-bit samples a pixel) and its scanlines in the colour
  // types tried, or the JPEG encoder's copies; by its file's size, the
  // streams of the finalists, each cut off near it (the trials filter each
  // piece of their rows as they deflate it, and keep no copy). A picture
  // too large to decode is refused before anything is made of it.
  const PngSize size = pngHeaderSize(source);
  const std::size_t share =
      size.tooLarge() ? source.size() : source.size() * 12 + static_cast<std::size_t>(size.pixels() * 20);
  if (budgets) {
    platform::TaskSpreader* lent = threads;
    if (!budgets->memory.hold(share, [lent] { return lent && lent->helpAnother(); }, stop))
      return keep(ImageAction::KeptStopped, source);
  }
  struct Held {
    ImageBudgets* budgets;
    std::size_t share;
    ~Held() {
      if (budgets) budgets->memory.release(share);
      if (share >= kReleasedFrom) platform::releaseFreeMemory();
    }
  } held{budgets, share};
  if (settings.getBool("ConvertPNG")) {
    RgbaImage img;
    PngSourceInfo info;
    if (decodePng(source, img, &info, nullptr)) {
      ++counters.PNGtotal;
      if (counters.PNGtotal > 100) counters.hasPNGs = true;
      // A still JPEG would drop every frame of an animation but the first.
      const bool grey = info.iccSpace() != "RGB " && allGrey(img);
      if (!info.animated && !img.hasTransparency() && jpegKeepsColours(info, grey)) {
        const int quality = jpegEncoderQuality(settings.getInt("JPEGquality"));
        std::string encoded = encodeJpeg(jpegInputOf(img, info, grey, quality), quality, stop);
        if (stop.stop_requested()) return keep(ImageAction::KeptStopped, source);
        // JPEG data that is not smaller than the PNG would only lose quality;
        // the lossless pass below decides then.
        if (!encoded.empty() && encoded.size() < source.size())
          return ImageBytes{ImageAction::ConvertedToJpeg, std::move(encoded), {}};
      }
    }
  }
  PngOptions options;
  options.level = static_cast<int>(settings.getInt("PNGcompressionLevel"));
  options.noColorTypeReduction = source.size() < 2000;
  options.threads = threads;
  PngResult r = optimizePng(source, options, stop);
  switch (r.status) {
    case PngResult::Status::Optimized:
      return ImageBytes{ImageAction::Recompressed, std::move(r.data), {}};
    case PngResult::Status::NotSmaller:
    case PngResult::Status::Animated:
      return keep(ImageAction::KeptNotSmaller, source);
    case PngResult::Status::Stopped:
      return keep(ImageAction::KeptStopped, source);
    case PngResult::Status::TooLarge:
      return keep(ImageAction::KeptTooLarge, source, r.error);
    case PngResult::Status::Unreadable:
      break;
  }
  return keep(ImageAction::KeptUnreadable, source, r.error);
}

}  // namespace

bool ImageMemory::hold(std::size_t bytes, const std::function<bool()>& meanwhile, std::stop_token stop) {
  bytes = counted(bytes);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  auto mayTake = [&] { return ticket == serving_ && (held_ == 0 || held_ + bytes <= total_); };
  // The next image asks once this one has taken its share or given up.
  auto passOn = [&] {
    for (++serving_; gaveUp_.erase(serving_) > 0;) ++serving_;
    freed_.notify_all();
  };
  while (!mayTake()) {
    if (stop.stop_requested()) {
      if (ticket == serving_)
        passOn();
      else
        gaveUp_.insert(ticket);
      return false;
    }
    lock.unlock();
    const bool worked = meanwhile && meanwhile();
    lock.lock();
    if (!worked) freed_.wait_for(lock, std::chrono::milliseconds(10), mayTake);
  }
  held_ += bytes;
  passOn();
  return true;
}

void ImageMemory::release(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= counted(bytes);
  }
  freed_.notify_all();
}

ImageKind imageKindOf(std::string_view name) {
  if (FileKinds::isJPEGName(name)) return ImageKind::Jpeg;
  if (FileKinds::isPNGName(name)) return ImageKind::Png;
  return ImageKind::None;
}

std::string ImageResult::rowNote() const {
  switch (action) {
    case ImageAction::KeptNotOptimized: return "(cancelled)";
    case ImageAction::KeptUnreadable: return "(unreadable: " + message + ")";
    case ImageAction::KeptTooLarge: return "(too large: " + message + ")";
    case ImageAction::KeptDamaged: return "(damaged: " + message + ")";
    default: return {};
  }
}

std::string imageStatusText(std::string_view name, long long sourceBytes, const Settings& settings) {
  const bool png = settings.getBool("OptimizePNGimages");
  if (FileKinds::isPNGName(name) && png)
    return sourceBytes > 200000 ? "Optimizing PNG image - please wait" : "Optimizing PNG image";
  if (imageKindOf(name) == ImageKind::Jpeg && settings.getBool("OptimizeJPEGimages")) return "Optimizing JPEG image";
  return {};
}

ImageBytes OptimizeData(std::string_view source, std::string_view name, const Settings& settings,
                        ImageCounters& counters, std::stop_token stop, platform::TaskSpreader* threads,
                        ImageBudgets* budgets) {
  switch (imageKindOf(name)) {
    case ImageKind::Jpeg:
      if (!settings.getBool("OptimizeJPEGimages")) break;
      return optimizeJpeg(source, settings, stop);
    case ImageKind::Png:
      if (!settings.getBool("OptimizePNGimages")) break;
      return optimizePngData(source, settings, counters, stop, threads, budgets);
    case ImageKind::None:
      break;
  }
  return keep(ImageAction::KeptNotOptimized, source);
}

ImageResult ImageOptimizer::Optimize(const std::string& sourcePath, const std::string& outputPath,
                                     const Settings& settings, ImageCounters& counters, RunObserver& observer,
                                     std::stop_token stop, platform::TaskSpreader* threads,
                                     ImageBudgets* budgets) {
  ImageResult result;
  std::string source;
  if (platform::FileResult read = platform::readFile(sourcePath, source); !read) {
    result.message = "cannot read " + sourcePath + ": " + read.error;
    return result;
  }
  result.bytesBefore = static_cast<long long>(source.size());
  const std::string name = platform::baseName(sourcePath);
  if (std::string status = imageStatusText(name, result.bytesBefore, settings); !status.empty())
    observer.status(status);
  ImageBytes bytes = OptimizeData(source, name, settings, counters, stop, threads, budgets);
  if (platform::FileResult written = platform::writeFileAtomic(outputPath, bytes.data, platform::Durability::Unsynced); !written) {
    result.message = "cannot write " + outputPath + ": " + written.error;
    return result;
  }
  result.action = bytes.action;
  result.bytesAfter = static_cast<long long>(bytes.data.size());
  result.message = std::move(bytes.message);
  return result;
}

}  // namespace trimora::images
