// The tail of the page optimizer: the size-mode reference copy, the output
// file in the duplicate web folder (or the output folder for a file from
// elsewhere), images, dates, the colour label and the log row.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Dialogs.h"
#include "platform/Files.h"
#include "platform/Labels.h"
#include "platform/ResourceFork.h"
#include "rerozovar/OptimizeModule.h"
#include "app/FileKinds.h"

namespace trimora::OptimizeModule {

namespace fs = std::filesystem;

namespace {

// A relative path that stays below the folder it is joined to: no empty,
// "." or ".." parts and no leading "/".
bool isSafeRelative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/') return false;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// relPath with its last part spelt as the page name (the trimmed name).
std::string relativeOutputPath(const PageJob& job) {
  if (job.relPath.empty()) return job.PageName;
  const std::size_t slash = job.relPath.rfind('/');
  if (slash == std::string::npos) return job.PageName;
  return job.relPath.substr(0, slash + 1) + job.PageName;
}

// The duplicate's files are written without waiting for the disk: a run
// writes thousands of them. Each one's data is on its way to the disk as
// it is written (platform::Durability::Unsynced), so the run's end waits
// for nothing.
platform::FileResult copyFile(const std::string& from, const std::string& to,
                              const std::string& root, platform::FoldersWithin* found) {
  std::string data;
  if (platform::FileResult r = platform::readFile(from, data); !r) return r;
  return platform::writeFileWithin(root, to, data, found);
}

// What stands at the output file's place now.
enum class AtOutput { Nothing, File, InTheWay };
AtOutput whatIsAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return AtOutput::Nothing;
  if (S_ISREG(st.st_mode)) return AtOutput::File;
  // A link to a file is replaced by the output file.
  return S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
             ? AtOutput::File
             : AtOutput::InTheWay;
}

long long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

void setDates(const std::string& path, std::time_t modified) {
  if (modified == 0) return;
  struct timespec times[2];
  times[0].tv_sec = modified;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void markFailed(PageJob& job, const std::string& why) {
  job.writeFailed = true;
  job.writeError = why;
}
void markFailed(PageJob& job, const platform::FileResult& r) {
  markFailed(job, r.error);
  job.diskFull = job.diskFull || r.diskFull();
}

void copyUnchanged(PageJob& job, const std::string& root) {
  if (platform::FileResult r = copyFile(job.sourceFile, job.OptFile, root,
                                        job.run.where().foldersWithin.get());
      !r)
    markFailed(job, r);
}

// Nothing more can be written: the run stops before its next file, with a
// message, rather than fail on every file that follows.
void stopForFullDisk(PageJob& job) {
  OptimizeRun& run = job.run;
  run.SaveOptFileError = true;
  run.errorMessage = std::string(kDiskFull);
  if (run.dialogs)
    MessageModule::Message(*run.dialogs, kDiskFull,
                           job.writeError + " (" + job.OptFile +
                               "). Make room on the disk that holds the Rerozovar Output "
                               "folder, then start the run again.",
                           "", 2);
}

// The image optimizer writes source's optimized form into a temporary
// file beside the output (part, its path), which then replaces the output,
// so a failed or interrupted write never leaves half an image. False when
// it wrote nothing usable.
bool optimizeImageToPart(PageJob& job, const std::string& source, std::string& part) {
  const CodeTools& tools = job.run.tools;
  if (!tools.OptimizeJPEG_PNG) return false;
  std::string tmp;
  const int reserved = platform::openTemporaryBeside(job.OptFile, tmp, 0644);
  if (reserved < 0) return false;
  ::close(reserved);
  std::string note;
  const bool written = tools.OptimizeJPEG_PNG(source, tmp, note, job.run.threads, job.stop);
  if (written) job.imageNote = std::move(note);
  // The name was taken empty: an image tool that wrote nothing left it so.
  if (!written || fileSize(tmp) == 0) {
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  }
  part = std::move(tmp);
  return true;
}

// The part file replaces the output.
bool placePart(PageJob& job, const std::string& part) {
  std::error_code ec;
  fs::rename(part, job.OptFile, ec);
  if (ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

bool optimizeImageInto(PageJob& job, const std::string& source) {
  std::string part;
  return optimizeImageToPart(job, source, part) && placePart(job, part);
}

// Whether the image is handed to the image optimizer: its kind is
// optimized, and a JPEG only below quality 100.
bool optimizesImage(const PageJob& job) {
  const Settings& s = job.settings;
  if (!job.isImage || job.noHandling) return false;
  if (job.isJPEG) return s.getBool("OptimizeJPEGimages") && s.getInt("JPEGquality") != 100;
  return FileKinds::isPNGName(job.PageName) && s.getBool("OptimizePNGimages");
}

void showImageStatus(PageJob& job) {
  if (FileKinds::isPNGName(job.PageName))
    job.observer.status(job.sourceSize > 200000 ? "Optimizing PNG image - please wait" : "Optimizing PNG image");
  else
    job.observer.status("Optimizing JPEG image");
}

// An image handled ahead of its turn (a large one begun early, so that it
// does not end the run alone) is optimized while the files before it are
// at work, into its part file where its output file stands already (where
// none does, the duplicate may still lack files, which come in first); its
// turn then only places it. A part file never placed goes again.
class ImageAhead {
 public:
  explicit ImageAhead(PageJob& job) : job_(job) {}
  ~ImageAhead() {
    if (part_.empty()) return;
    std::error_code ec;
    fs::remove(part_, ec);
  }
  void prepare() {
    if (job_.OptFile.empty() || !optimizesImage(job_) || whatIsAt(job_.OptFile) != AtOutput::File) return;
    showImageStatus(job_);
    optimizeImageToPart(job_, job_.sourceFile, part_);
    tried_ = true;
  }
  // Whether the image was optimized ahead; written: its part file now
  // stands at the output.
  bool tried(bool& written) {
    if (!tried_) return false;
    written = !part_.empty() && placePart(job_, part_);
    part_.clear();
    return true;
  }

 private:
  PageJob& job_;
  bool tried_ = false;
  std::string part_;  // the image optimized ahead, not placed yet
};

void imageBranch(PageJob& job, const std::string& root, ImageAhead& ahead) {
  const Settings& s = job.settings;
  job.observer.status("");
  const bool png = FileKinds::isPNGName(job.PageName);
  job.keepJPEG = job.isJPEG && !s.getBool("OptimizeJPEGimages");
  job.keepPNG = png && !s.getBool("OptimizePNGimages");
  const bool jpegAt100 = job.isJPEG && s.getInt("JPEGquality") == 100;
  const bool anyOn = s.getBool("OptimizeJPEGimages") || s.getBool("OptimizePNGimages");
  bool written = false;
  if (anyOn) {
    if ((png && !job.keepPNG) || (job.isJPEG && !job.keepJPEG)) showImageStatus(job);
    if (optimizesImage(job)) {
      if (!ahead.tried(written)) written = optimizeImageInto(job, job.sourceFile);
      if (written && png && s.getBool("ConvertPNG") && job.run.tools.PNGHasMask) {
        const std::optional<bool> mask = job.run.tools.PNGHasMask(job.OptFile);
        if (mask && !*mask) optimizeImageInto(job, job.OptFile);
      }
    }
  }
  if (!written) copyUnchanged(job, root);
  job.lengthAfter = jpegAt100 ? job.lengthBefore : fileSize(job.OptFile);
}

}  // namespace

// ---------------------------------------------------------------- reference copy

bool CheckReferenceCopy(PageJob& job) {
  job.referenceCopy.clear();
  const RunPlaces& at = job.run.where();
  if (!at.smartHandlingOn || at.scope == RunScope::File || !job.settings.getBool("FileSize"))
    return false;
  if (at.backupFolder.empty() || !platform::isDirectory(at.backupRoot)) return false;
  // A file deeper than the walk met is neither compared nor copied.
  if (!at.keepsReferenceCopy(job.relPath)) return false;
  const std::string rel = relativeOutputPath(job);
  if (!isSafeRelative(rel)) return false;
  const std::string ref = at.backupFolder + rel;
  if (platform::isRegularFile(ref) && fileSize(ref) == job.sourceSize) return true;
  job.referenceCopy = ref;
  return false;
}

void RefreshReferenceCopy(PageJob& job) {
  if (job.referenceCopy.empty()) return;
  // A failed copy is compared again next run.
  const RunPlaces& at = job.run.where();
  copyFile(job.sourceFile, job.referenceCopy, at.backupRoot, at.foldersWithin.get());
}

// ---------------------------------------------------------------- output

void WriteOutputFile(PageJob& job) {
  const RunPlaces& at = job.run.where();
  const std::string& out = at.outputPath;
  // The folder the output file goes in, and its path below that folder.
  std::string rel;
  const bool ofWebFolder = job.ofWebFolder();
  if (ofWebFolder)
    rel = relativeOutputPath(job);
  else
    rel = (at.scope == RunScope::File ? std::string() : job.relPath) + job.PageName;
  job.logLabel = at.rowLabel(ofWebFolder, job.relPath, job.PageName);
  const std::string& folder = ofWebFolder ? at.duplicatePath : out;
  const bool placed = !out.empty() && !folder.empty() && isSafeRelative(rel);
  job.OptFile = !placed ? std::string() : ofWebFolder ? at.inDuplicate(rel) : folder + rel;
  ImageAhead ahead(job);
  if (job.run.writeTurn) {
    ahead.prepare();
    // A file handled ahead of its turn writes nothing and logs nothing
    // when the run stops before its turn comes.
    if (!job.run.writeTurn()) return;
  }
  if (!placed) {
    markFailed(job, "the output file lies outside the output folder");
  } else {
    if (!job.isImage) job.UseMacCode = DeclaresMacCode(job.text);
    job.observer.fileLabel(job.PageName);
    platform::FoldersWithin* found = at.foldersWithin.get();
    const AtOutput before = whatIsAt(job.OptFile);
    if (before == AtOutput::InTheWay) {
      markFailed(job, "a folder or other item of that name is in the way");
    } else {
      // Where no output file stands yet, it has no extended attributes.
      platform::stripResourceFork(job.OptFile, nullptr, before != AtOutput::Nothing);
      bool written = false;  // a file is known to be at OptFile
      if (job.sourceUnread) {
        // A text route that never read its file (its kind was decided apart
        // from how it was read) has nothing to write: writing that would
        // empty the copy of a file that holds something. The copy is the
        // file as it is, and the row says what went wrong.
        copyUnchanged(job, out);
        written = !job.writeFailed;
        markFailed(job, std::string(kUnreadPage));
      } else if (!job.isImage) {
        if (platform::FileResult r = platform::writeFileWithin(out, job.OptFile, job.text, found);
            !r) {
          markFailed(job, r);
          // Keep the duplicate complete: try the file as it was read.
          if (job.text != job.untouchedText)
            platform::writeFileWithin(out, job.OptFile, job.untouchedText, found);
        } else {
          written = true;
        }
      } else if (platform::FileResult f = platform::makeFolderWithin(out, job.OptFile, found); !f) {
        markFailed(job, f);
      } else {
        if (before == AtOutput::Nothing && job.run.bringInMissingFiles) {
          job.run.bringInMissingFiles(job.observer);
          job.observer.fileLabel(job.PageName);
        }
        imageBranch(job, out, ahead);
      }
      if (written || platform::isRegularFile(job.OptFile)) {
        setDates(job.OptFile, job.sourceModificationDate);
        // Creator codes do not exist here; the setting is kept for its file.
        if (job.settings.getBool("LabelColor")) {
          job.observer.status("Applying color label");
          const int index = static_cast<int>(job.settings.getInt("LabelColorList"));
          if (platform::labelSupported(platform::parentPath(job.OptFile)))
            platform::setFileLabel(job.OptFile, index);
        }
      }
    }
  }
  AddLogRow(job);
  if (!job.writeFailed) RefreshReferenceCopy(job);
  if (job.diskFull) stopForFullDisk(job);
}

// ---------------------------------------------------------------- log row

std::string FormatBytesSaved(long long bytes) {
  std::string digits = std::to_string(bytes < 0 ? 0 : bytes);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), ' ');
  return digits;
}

std::string FormatPercent(long long percent) {
  std::string digits = std::to_string(percent);
  return percent < 10 ? " " + digits : digits;
}

long long PercentSaved(long long before, long long after) {
  const long long saved = before - after;
  if (saved <= 0 || before <= 0) return 0;
  return (200 * saved + before) / (2 * before);  // nearest, halves up
}

void AddLogRow(PageJob& job) {
  OptimizeRun& run = job.run;
  LogListRow row;
  row.itemPath = job.OptFile;
  ++run.files;
  if (job.writeFailed) {
    row.cells = {job.logLabel, "(error: " + job.writeError + ")", " 0"};
    ++run.writeErrors;
    run.bytesBefore += job.lengthBefore;
    run.bytesAfter += job.lengthBefore;
    job.observer.status("Could not write " + job.logLabel + ": " + job.writeError);
    job.observer.logRow(row);
    return;
  }
  if (job.noHandling) {
    row.cells = {job.logLabel, "(excluded)", " 0"};
    run.bytesBefore += job.lengthBefore;
    run.bytesAfter += job.lengthBefore;
    job.observer.logRow(row);
    return;
  }
  const bool kept = job.keepJPEG || job.keepPNG;
  if (kept) job.lengthAfter = job.lengthBefore;
  long long saved = job.lengthBefore - job.lengthAfter;
  const long long percent = PercentSaved(job.lengthBefore, job.lengthAfter);
  if (saved < 0) saved = 0;
  run.totalSaved += saved;
  run.bytesBefore += job.lengthBefore;
  run.bytesAfter += job.lengthAfter;
  std::string bytes = kept ? "(cancelled)" : FormatBytesSaved(saved);
  if (!job.doText && !job.isImage) bytes = "(cancelled)";
  if (!job.imageNote.empty()) bytes = job.imageNote;
  if (!job.keptNote.empty()) bytes = job.keptNote;
  row.cells = {job.logLabel, std::move(bytes), FormatPercent(percent)};
  job.observer.logRow(row);
}

}  // namespace trimora::OptimizeModule
