// The tail of the page optimizer: the size-mode reference copy, the output
// file in the duplicate web folder (or the output folder for a file from
// elsewhere), images, dates, the colour label and the log row.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "app/Dialogs.h"
#include "platform/Files.h"
#include "platform/Labels.h"
#include "platform/ResourceFork.h"
#include "rerozovar/OptimizeModule.h"
#include "app/FileKinds.h"

namespace trimora::OptimizeModule {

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

// The folder the output file goes in, held within the output folder from
// the first look at it on (platform::holdFolderWithin): everything the page
// optimizer writes there lands in that folder, whatever is put in its
// place meanwhile; where it lies outside the output folder, or a link
// stands on its way, nothing is written.
class OutputPlace {
 public:
  OutputPlace(const std::string& root, const std::string& path, platform::FoldersWithin* found)
      : root_(root), path_(path), name_(platform::baseName(path)), found_(found) {}
  // The folder, made when missing with make; nullptr (and why()) when it
  // cannot be had.
  const platform::HeldFolder* folder(bool make) {
    if (!folder_.ok() && (make || !tried_)) {
      tried_ = !make;
      held_ = platform::holdFolderWithin(
          root_, platform::parentPath(path_),
          make ? platform::OnTheWay::MadeMissing : platform::OnTheWay::Found, folder_, found_);
    }
    return folder_.ok() ? &folder_ : nullptr;
  }
  const platform::FileResult& why() const { return held_; }
  const std::string& name() const { return name_; }
  // The output file's path through the held folder, for what takes a path.
  std::string through() const { return folder_.through(name_); }
  std::string through(std::string_view name) const { return folder_.through(name); }
  platform::FoldersWithin* found() const { return found_; }
  // What stands at the output file's place, unfollowed (st); false for
  // nothing, or no folder to hold it.
  bool entry(struct stat& st) {
    const platform::HeldFolder* f = folder(false);
    return f && platform::entryIn(*f, name_, st);
  }
  // Whether a plain file (no link) stands there.
  bool holdsPlainFile() {
    struct stat st {};
    return entry(st) && S_ISREG(st.st_mode);
  }

 private:
  std::string root_, path_, name_;
  platform::FoldersWithin* found_;
  platform::HeldFolder folder_;
  platform::FileResult held_;
  bool tried_ = false;
};

// What stands at the output file's place now. A link there (to whatever)
// is replaced by the output file, never written through.
enum class AtOutput { Nothing, File, InTheWay };
AtOutput whatIsAt(OutputPlace& place) {
  struct stat st {};
  if (!place.entry(st)) return AtOutput::Nothing;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? AtOutput::File : AtOutput::InTheWay;
}

long long fileSize(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size)
                                                                  : 0;
}

void markFailed(PageJob& job, const std::string& why) {
  job.writeFailed = true;
  job.writeError = why;
}
void markFailed(PageJob& job, const platform::FileResult& r) {
  markFailed(job, r.error);
  job.diskFull = job.diskFull || r.diskFull();
}

platform::WriteIn writeInto(const OutputPlace& place) {
  platform::WriteIn how;
  how.oneAtATime = place.found() ? &place.found()->changes() : nullptr;
  how.keepIfSame = true;
  return how;
}

// Writes data as the output file, in its held folder.
platform::FileResult writeOutput(OutputPlace& place, std::string_view data) {
  const platform::HeldFolder* folder = place.folder(true);
  if (!folder) return place.why();
  return platform::writeFileIn(*folder, place.name(), data, writeInto(place));
}

void copyUnchanged(PageJob& job, OutputPlace& place) {
  std::string data;
  platform::FileResult r = platform::readFile(job.sourceFile, data);
  if (r) r = writeOutput(place, data);
  if (!r) markFailed(job, r);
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
// file of the output's held folder (part, its name there), which then
// replaces the output, so a failed or interrupted write never leaves half
// an image. False when it wrote nothing usable.
bool optimizeImageToPart(PageJob& job, OutputPlace& place, const std::string& source,
                         std::string& part) {
  const CodeTools& tools = job.run.tools;
  const platform::HeldFolder* folder = place.folder(false);
  if (!tools.OptimizeJPEG_PNG || !folder) return false;
  std::string tmp;
  const int reserved = platform::openTemporaryIn(*folder, tmp, 0644);
  if (reserved < 0) return false;
  ::close(reserved);
  std::string note;
  const bool written =
      tools.OptimizeJPEG_PNG(source, place.through(tmp), note, job.run.threads, job.stop);
  if (written) job.imageNote = std::move(note);
  // The name was taken empty: an image tool that wrote nothing left it so.
  if (!written || fileSize(place.through(tmp)) == 0) {
    (void)platform::removeIn(*folder, tmp);
    return false;
  }
  part = std::move(tmp);
  return true;
}

// The part file replaces the output.
bool placePart(OutputPlace& place, const std::string& part) {
  const platform::HeldFolder* folder = place.folder(false);
  if (!folder) return false;
  if (platform::replaceIn(*folder, part, place.name())) return true;
  (void)platform::removeIn(*folder, part);
  return false;
}

bool optimizeImageInto(PageJob& job, OutputPlace& place, const std::string& source) {
  std::string part;
  return optimizeImageToPart(job, place, source, part) && placePart(place, part);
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
  ImageAhead(PageJob& job, OutputPlace* place) : job_(job), place_(place) {}
  ~ImageAhead() {
    if (part_.empty()) return;
    if (const platform::HeldFolder* folder = place_->folder(false))
      (void)platform::removeIn(*folder, part_);
  }
  void prepare() {
    if (!place_ || !optimizesImage(job_) || whatIsAt(*place_) != AtOutput::File) return;
    showImageStatus(job_);
    optimizeImageToPart(job_, *place_, job_.sourceFile, part_);
    tried_ = true;
  }
  // Whether the image was optimized ahead; written: its part file now
  // stands at the output.
  bool tried(bool& written) {
    if (!tried_) return false;
    written = !part_.empty() && placePart(*place_, part_);
    part_.clear();
    return true;
  }

 private:
  PageJob& job_;
  OutputPlace* place_;
  bool tried_ = false;
  std::string part_;  // the image optimized ahead, not placed yet
};

void imageBranch(PageJob& job, OutputPlace& place, ImageAhead& ahead) {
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
      if (!ahead.tried(written)) written = optimizeImageInto(job, place, job.sourceFile);
      if (written && png && s.getBool("ConvertPNG") && job.run.tools.PNGHasMask) {
        const std::optional<bool> mask = job.run.tools.PNGHasMask(place.through());
        if (mask && !*mask) optimizeImageInto(job, place, place.through());
      }
    }
  }
  if (!written) copyUnchanged(job, place);
  job.lengthAfter = jpegAt100 ? job.lengthBefore : fileSize(place.through());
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
  // A link in the backup is no reference copy: the file is handled, and
  // its reference copy takes the link's place.
  struct stat st {};
  if (::lstat(ref.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == job.sourceSize)
    return true;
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
  std::optional<OutputPlace> place;
  if (placed) place.emplace(out, job.OptFile, at.foldersWithin.get());
  ImageAhead ahead(job, placed ? &*place : nullptr);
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
    // The copy that stands for the file under another letter case of its
    // name is the one written over.
    if (const platform::HeldFolder* folder = place->folder(false); folder && ofWebFolder)
      at.takeOwnNameIn(*folder, rel);
    const AtOutput before = whatIsAt(*place);
    if (before == AtOutput::InTheWay) {
      markFailed(job, "a folder or other item of that name is in the way");
    } else if (!place->folder(true)) {
      markFailed(job, place->why());
    } else {
      // Where no output file stands yet, it has no extended attributes;
      // a link's are not the output's.
      platform::stripResourceFork(place->through(), nullptr, place->holdsPlainFile());
      if (job.sourceUnread) {
        // A text route that never read its file (its kind was decided apart
        // from how it was read) has nothing to write: writing that would
        // empty the copy of a file that holds something. The copy is the
        // file as it is, and the row says what went wrong.
        copyUnchanged(job, *place);
        markFailed(job, std::string(kUnreadPage));
      } else if (!job.isImage) {
        if (platform::FileResult r = writeOutput(*place, job.text); !r) {
          markFailed(job, r);
          // Keep the duplicate complete: try the file as it was read.
          if (job.text != job.untouchedText) writeOutput(*place, job.untouchedText);
        }
      } else {
        if (before == AtOutput::Nothing && job.run.bringInMissingFiles) {
          job.run.bringInMissingFiles(job.observer);
          job.observer.fileLabel(job.PageName);
        }
        imageBranch(job, *place, ahead);
      }
      if (place->holdsPlainFile()) {
        if (job.sourceModificationDate != 0)
          (void)platform::setTimesIn(*place->folder(false), place->name(),
                                     job.sourceModificationDate, true);
        // Creator codes do not exist here; the setting is kept for its file.
        if (job.settings.getBool("LabelColor")) {
          job.observer.status("Applying color label");
          const int index = static_cast<int>(job.settings.getInt("LabelColorList"));
          if (platform::labelSupported(place->through(".")))
            platform::setFileLabel(place->through(), index);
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
