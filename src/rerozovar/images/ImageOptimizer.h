#pragma once
// Makes one JPEG or PNG image of the duplicate web folder smaller: a JPEG is
// re-encoded at the JPEG quality setting, a PNG is recompressed without loss
// or, with ConvertPNG on and no transparency, turned into JPEG data under
// its PNG name. Whatever happens, the output file afterwards holds either
// the new image or the source's own bytes, written through a temporary file;
// nothing larger than the source and nothing half-written is left behind.
//
// Settings read: OptimizeJPEGimages, OptimizePNGimages, ConvertPNG,
// PNGcompressionLevel (0, 1, 2), JPEGquality (40..100).

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/RunObserver.h"
#include "platform/TaskSpreader.h"
#include "rerozovar/images/Png.h"
#include "settings/Settings.h"

namespace trimora::images {

enum class ImageKind { None, Jpeg, Png };

// By the file's kind (FileKinds): JPEG, PNG or neither.
ImageKind imageKindOf(std::string_view name);

// The run totals of PNG images, kept by the processing run for one run.
struct ImageCounters {
  long long PNGtotal = 0;  // PNGs that reached the conversion test
  bool hasPNGs = false;    // set once PNGtotal exceeds 100
};

enum class ImageAction {
  Recompressed,        // a smaller image was written
  ConvertedToJpeg,     // a PNG without transparency was written as JPEG data
  KeptNotSmaller,      // nothing smaller was found: the source bytes were written
  KeptQuality100,      // a JPEG at quality 100 is copied as it is
  KeptNotOptimized,    // its kind is not optimized (or not an image): copied as it is
  KeptUnreadable,      // it could not be decoded: copied as it is
  KeptTooLarge,        // it has more pixels than are decoded: copied as it is
  KeptDamaged,         // its data ends early or is corrupt: copied as it is,
                       // never re-encoded from what was still decoded
  KeptStopped,         // the run was stopped: copied as it is
  Failed,              // the source could not be read or the output not written
};

struct ImageResult {
  ImageAction action = ImageAction::Failed;
  long long bytesBefore = 0;  // the source's size
  long long bytesAfter = 0;   // the output's size (bytesBefore when the source was copied)
  std::string message;        // why, for KeptUnreadable, KeptTooLarge, KeptDamaged and Failed

  bool outputWritten() const { return action != ImageAction::Failed; }
  // Text for the log row's second cell when no saving is reported, empty
  // otherwise: "(cancelled)", or the reason an image was kept as it is
  // ("(damaged: the JPEG data ends early)").
  std::string rowNote() const;
};

// The status line for an image about to be optimized ("" for none).
std::string imageStatusText(std::string_view name, long long sourceBytes, const Settings& settings);

// The memory that the PNG images optimized side by side may hold at once,
// by an estimate of each one's working copies from its size. An image
// waits for its share before it is decoded, and images take their shares
// in the order they asked. One larger than half the whole counts as just
// over half: it need not wait for every image at work to end, and smaller
// ones go on beside it, but never another such one.
class ImageMemory {
 public:
  explicit ImageMemory(std::size_t bytes) : total_(bytes) {}
  ImageMemory(const ImageMemory&) = delete;
  ImageMemory& operator=(const ImageMemory&) = delete;
  // Holds bytes, once they are free; meanwhile is called as the image
  // waits (it may help the images at work: false when it did nothing; it
  // must not wait for memory itself). False, and nothing held, when the
  // stop came first.
  bool hold(std::size_t bytes, const std::function<bool()>& meanwhile, std::stop_token stop);
  void release(std::size_t bytes);

 private:
  std::size_t counted(std::size_t bytes) const { return std::min(bytes, total_ / 2 + 1); }

  std::mutex mutex_;
  std::condition_variable freed_;
  const std::size_t total_;
  std::size_t held_ = 0;
  std::uint64_t nextTicket_ = 0, serving_ = 0;  // the order images asked in
  std::set<std::uint64_t> gaveUp_;  // tickets of images stopped before their turn
};

// What the images of a run optimized side by side share, so that many
// large pictures at once do not each hold memory of their own.
struct ImageBudgets {
  ImageMemory memory{std::size_t{200} << 20};
};

// The in-memory core of Optimize: the bytes to write for the source.
struct ImageBytes {
  ImageAction action = ImageAction::Failed;
  std::string data;  // what the output file should hold
  std::string message;
};
// threads: where a PNG's trials run side by side (none: threads of its
// own, one per hardware thread); budgets: what the images optimized side
// by side share (none: the image has them to itself).
ImageBytes OptimizeData(std::string_view source, std::string_view name, const Settings& settings,
                        ImageCounters& counters, std::stop_token stop = {},
                        platform::TaskSpreader* threads = nullptr, ImageBudgets* budgets = nullptr);

class ImageOptimizer {
 public:
  // Optimizes sourcePath into outputPath (the image's counterpart in the
  // duplicate web folder; its folder must exist). Shows the status line on
  // the observer. The output file is replaced only by a complete file.
  static ImageResult Optimize(const std::string& sourcePath, const std::string& outputPath, const Settings& settings,
                              ImageCounters& counters, RunObserver& observer, std::stop_token stop = {},
                              platform::TaskSpreader* threads = nullptr, ImageBudgets* budgets = nullptr);
};

}  // namespace trimora::images
