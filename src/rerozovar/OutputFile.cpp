// The tail of the page optimizer: the size-mode reference copy, the output
// file in the duplicate web folder (or the output folder for a file from
// elsewhere), images, dates, the colour label and the log row.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/Labels.h"
#include "platform/Paths.h"
#include "platform/ResourceFork.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/PageKinds.h"
#include "text/Text.h"

namespace trimora::OptimizeModule {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p.push_back('/');
  return p;
}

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

// Inside the web folder: the real path of the source lies below the real
// path of the web folder.
bool isInsideWebFolder(PageJob& job) {
  if (job.run.thisWebFolderPath.empty()) return false;
  if (job.run.canonicalWebFolder.empty())
    job.run.canonicalWebFolder = platform::canonicalPath(job.run.thisWebFolderPath);
  const std::string& root = job.run.canonicalWebFolder;
  const std::string src = platform::canonicalPath(job.sourceFile);
  return src != root && platform::isSameOrInsideAsWritten(src, root);
}

// The duplicate's files are written through a temporary sibling and a
// rename, without a flush to disk each: a run writes thousands of them, and
// FinishRun flushes the output folder's file system once at the end.
platform::FileResult writeOutputAtomic(const std::string& path, std::string_view data) {
  return platform::writeFileAtomic(path, data, platform::Durability::Unsynced);
}

// True when path, once links are resolved, lies in root or below it. A
// path that does not exist yet is judged by its nearest existing folder.
bool resolvesInside(const std::string& path, const std::string& root) {
  std::string existing = path;
  while (!existing.empty() && !platform::exists(existing)) existing = platform::parentPath(existing);
  return !existing.empty() && platform::isSameOrInside(existing, root);
}

// Writes data to path, making the folders on the way when they are missing
// (the page is then written in this same call). Nothing is written where a
// link would lead out of root. One more try follows a short pause.
// The folder that is to hold path: made when missing, refused when a link
// would lead out of root.
platform::FileResult prepareFolder(const std::string& path, const std::string& root) {
  platform::FileResult r;
  const std::string parent = platform::parentPath(path);
  if (!resolvesInside(parent, root)) {
    r.error = "the folder lies outside " + root;
    return r;
  }
  if (!platform::isDirectory(parent)) return platform::makeDirectories(parent);
  r.ok = true;
  return r;
}

platform::FileResult writeWithRetry(const std::string& path, std::string_view data,
                                    const std::string& root) {
  platform::FileResult r = prepareFolder(path, root);
  if (!r) return r;
  r = writeOutputAtomic(path, data);
  if (r) return r;
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  return writeOutputAtomic(path, data);
}

platform::FileResult copyFile(const std::string& from, const std::string& to,
                              const std::string& root) {
  std::string data;
  if (platform::FileResult r = platform::readFile(from, data); !r) return r;
  return writeWithRetry(to, data, root);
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

void copyUnchanged(PageJob& job, const std::string& root) {
  if (platform::FileResult r = copyFile(job.sourceFile, job.OptFile, root); !r)
    markFailed(job, r.error);
}

// The image optimizer writes to a temporary file beside the output, which
// then replaces it, so a failed or interrupted write never leaves half an
// image.
bool optimizeImageInto(PageJob& job, const std::string& source) {
  const CodeTools& tools = job.run.tools;
  if (!tools.OptimizeJPEG_PNG) return false;
  const std::string tmp = platform::joinPath(platform::parentPath(job.OptFile),
                                             "." + platform::baseName(job.OptFile) + ".part");
  std::string note;
  const bool written = tools.OptimizeJPEG_PNG(source, tmp, note);
  if (written) job.imageNote = std::move(note);
  if (!written || !platform::isRegularFile(tmp)) {
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  }
  std::error_code ec;
  fs::rename(tmp, job.OptFile, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

void imageBranch(PageJob& job, const std::string& root) {
  const Settings& s = job.settings;
  job.observer.status("");
  const bool png = PageKinds::isPNGName(job.PageName);
  job.keepJPEG = job.isJPEG && !s.getBool("OptimizeJPEGimages");
  job.keepPNG = png && !s.getBool("OptimizePNGimages");
  const bool jpegAt100 = job.isJPEG && s.getInt("JPEGquality") == 100;
  const bool anyOn = s.getBool("OptimizeJPEGimages") || s.getBool("OptimizePNGimages");
  bool written = false;
  if (anyOn) {
    if (png && !job.keepPNG)
      job.observer.status(job.sourceSize > 200000 ? "Optimizing PNG image - please wait"
                                                  : "Optimizing PNG image");
    else if (job.isJPEG && !job.keepJPEG)
      job.observer.status("Optimizing JPEG image");
    if (!job.noHandling && !jpegAt100) {
      if ((job.isJPEG && !job.keepJPEG) || (png && !job.keepPNG)) {
        written = optimizeImageInto(job, job.sourceFile);
        if (written && png && s.getBool("ConvertPNG") && job.run.tools.PNGHasMask) {
          const std::optional<bool> mask = job.run.tools.PNGHasMask(job.OptFile);
          if (mask && !*mask) optimizeImageInto(job, job.OptFile);
        }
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
  const OptimizeRun& run = job.run;
  if (!run.SmartHandlingOn || run.scope == OutputScope::File || !job.settings.getBool("FileSize"))
    return false;
  if (run.backupFolder.empty() || !platform::isDirectory(run.backupFolder)) return false;
  const std::string rel = relativeOutputPath(job);
  if (!isSafeRelative(rel) || run.WebFolderName.empty() ||
      run.WebFolderName.find('/') != std::string::npos)
    return false;
  const long long level = static_cast<long long>(text::countFieldsBytes(rel, "/"));
  if (level > run.totalLevels + 1) return false;  // deeper than the walk: neither compared nor copied
  const std::string ref = withSlash(run.backupFolder) + run.WebFolderName + "/" + rel;
  if (platform::isRegularFile(ref) && fileSize(ref) == job.sourceSize) return true;
  job.referenceCopy = ref;
  return false;
}

void RefreshReferenceCopy(PageJob& job) {
  if (job.referenceCopy.empty()) return;
  const std::string root = withSlash(job.run.backupFolder);
  copyFile(job.sourceFile, job.referenceCopy, root);  // a failed copy is compared again next run
}

// ---------------------------------------------------------------- output

void WriteOutputFile(PageJob& job) {
  OptimizeRun& run = job.run;
  const std::string out = withSlash(run.RerozovarOutputPath);
  const bool inside = isInsideWebFolder(job);
  std::string rel;
  if (run.scope == OutputScope::WebFolder || inside) {
    rel = run.WebFolderName + "/" + relativeOutputPath(job);
    job.logLabel = run.WebFolderName + "/" + (job.relPath.empty() ? job.PageName : job.relPath);
  } else {
    rel = (run.scope == OutputScope::File ? std::string() : job.relPath) + job.PageName;
    job.logLabel = job.relPath + job.PageName + "*";
  }
  job.OptFile.clear();
  if (run.RerozovarOutputPath.empty() || !isSafeRelative(rel) ||
      run.WebFolderName.find('/') != std::string::npos) {
    markFailed(job, "the output file lies outside the output folder");
  } else {
    job.OptFile = out + rel;
    if (!job.isImage) job.UseMacCode = DeclaresMacCode(job.text);
    job.observer.fileLabel(job.PageName);
    if (platform::exists(job.OptFile) && !platform::isRegularFile(job.OptFile)) {
      markFailed(job, "a folder or other item of that name is in the way");
    } else {
      platform::stripResourceFork(job.OptFile);
      if (!job.isImage) {
        if (platform::FileResult r = writeWithRetry(job.OptFile, job.text, out); !r) {
          markFailed(job, r.error);
          // Keep the duplicate complete: try the file as it was read.
          if (job.text != job.untouchedText) writeWithRetry(job.OptFile, job.untouchedText, out);
        }
      } else if (platform::FileResult f = prepareFolder(job.OptFile, out); !f) {
        markFailed(job, f.error);
      } else {
        imageBranch(job, out);
      }
      if (platform::isRegularFile(job.OptFile)) {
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
}

void FinishRun(const OptimizeRun& run) {
  if (run.RerozovarOutputPath.empty()) return;
  const int fd = ::open(run.RerozovarOutputPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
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
    row.cells = {job.logLabel, "(error)", " 0"};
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
  row.cells = {job.logLabel, std::move(bytes), FormatPercent(percent)};
  job.observer.logRow(row);
}

}  // namespace trimora::OptimizeModule
