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

// The in-memory core of Optimize: the bytes to write for the source.
struct ImageBytes {
  ImageAction action = ImageAction::Failed;
  std::string data;  // what the output file should hold
  std::string message;
};
// threads: where a PNG's trials run side by side (none: threads of its
// own, one per hardware thread); kept: the budget of the copies the PNGs
// optimized side by side keep between their rounds (none: the picture's own).
ImageBytes OptimizeData(std::string_view source, std::string_view name, const Settings& settings,
                        ImageCounters& counters, std::stop_token stop = {},
                        platform::TaskSpreader* threads = nullptr, PngKeptBytes* kept = nullptr);

class ImageOptimizer {
 public:
  // Optimizes sourcePath into outputPath (the image's counterpart in the
  // duplicate web folder; its folder must exist). Shows the status line on
  // the observer. The output file is replaced only by a complete file.
  static ImageResult Optimize(const std::string& sourcePath, const std::string& outputPath, const Settings& settings,
                              ImageCounters& counters, RunObserver& observer, std::stop_token stop = {},
                              platform::TaskSpreader* threads = nullptr, PngKeptBytes* kept = nullptr);
};

}  // namespace trimora::images
