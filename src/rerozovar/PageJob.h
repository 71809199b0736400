#pragma once
// The state of one page while the page optimizer works on it, shared by
// every step of OptimizeModule::OptimizeFile. One PageJob per call; nothing
// of it outlives the page except through the output file, the log row and
// the run's counters (OptimizeRun).
//
// Conventions every step follows:
//  * `text` is bytes; while the text steps run every line ends with CR alone.
//  * Any byte may stand in `text`: no step marks its place with a byte the
//    page could hold itself.
//  * A step reads its settings from `settings` by control name each time it
//    runs, reports its status through status()/statusLong(), and checks
//    stopRequested() in loops that may run long.
//  * A step is a PageStep: it changes the job in place and returns nothing.
//    The frame checks the "runs for" guard of each step (handled, separated,
//    page kind as listed in the step table); a step checks its own settings
//    and must leave the job unchanged when they are off.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/RunObserver.h"
#include "app/RunPlaces.h"
#include "platform/TaskSpreader.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/HashPinned.h"
#include "rerozovar/steps/PageStyles.h"
#include "rerozovar/steps/TextWork.h"
#include "settings/Settings.h"

namespace trimora {

class Dialogs;

// Pages above this many bytes (of the source file) are long: steps show
// their long status text and the busy indicator.
inline constexpr long long kLongPageBytes = 150000;

// The code and image tools the pipeline hands work to. Each may be left
// empty: an empty code tool returns its code unchanged, an empty image tool
// copies the image. Code tools take the code and the page name.
struct CodeTools {
  using CodeTool = std::function<std::string(const std::string& code, const std::string& pageName)>;
  // inXhtml: the code is a block of a page taken as XHTML.
  std::function<std::string(const std::string& code, const std::string& pageName, bool inXhtml)>
      RemoveScriptComments;
  CodeTool OptimizeScript;
  CodeTool OptimizePHP;
  CodeTool OptimizeCSS;

  // The tag checker's completers (width/height, alt). The sizes are
  // measured where the page lies: file is its path, relPath its path below
  // the web folder ("/"-separated) as the run handed it on.
  std::function<std::string(const RunPlaces& places, const std::string& file,
                            const std::string& relPath, const std::string& text)>
      addWidthHeightAttributes;
  std::function<std::string(const std::string& text)> addAltAttributes;

  // Writes an optimized form of the image `source` to `output`. Returns
  // false (with the reason in `note`) when nothing usable was written; when
  // it wrote the source's own bytes for a reason the log row shows, `note`
  // is that row text ("(damaged: the JPEG data ends early)"). threads:
  // where its work may run side by side (none: threads of its own). A
  // stop ends its work soon, and the output then holds the source's bytes.
  std::function<bool(const std::string& source, const std::string& output, std::string& note,
                     platform::TaskSpreader* threads, std::stop_token stop)>
      OptimizeJPEG_PNG;
  // Opens a PNG file with its transparency mask: nullopt when it cannot be
  // opened as a PNG picture, else whether it has a mask.
  std::function<std::optional<bool>(const std::string& png)> PNGHasMask;

  // Calls that fall back to "unchanged" when the tool is not set.
  std::string removeScriptComments(const std::string& code, const std::string& pageName,
                                   bool inXhtml = false) const {
    return RemoveScriptComments ? RemoveScriptComments(code, pageName, inXhtml) : code;
  }
  std::string optimizeScript(const std::string& code, const std::string& pageName) const {
    return OptimizeScript ? OptimizeScript(code, pageName) : code;
  }
  std::string optimizePHP(const std::string& code, const std::string& pageName) const {
    return OptimizePHP ? OptimizePHP(code, pageName) : code;
  }
  std::string optimizeCSS(const std::string& code, const std::string& pageName) const {
    return OptimizeCSS ? OptimizeCSS(code, pageName) : code;
  }
};

// What the tag checker's completers report for the page (image sizes and
// alt attributes added).
struct CompletionCounters {
  long nWidthHeightAttributes = 0;
  long nAltAttributes = 0;
  bool addedSomething = false;
  bool UncheckAddWHAttributes = false;
};

// What a whole run of "Optimize Web Files" shares between its pages: where
// things are (the run's, read in place), the tools and the optimizer's own
// totals.
struct OptimizeRun {
  // Where the run reads and writes; nothing is written while it is unset.
  const RunPlaces* places = nullptr;
  const RunPlaces& where() const {
    static const RunPlaces none;
    return places ? *places : none;
  }

  CodeTools tools;

  // Run totals.
  long long totalSaved = 0;
  long files = 0;
  long writeErrors = 0;  // files whose output could not be written
  long long bytesBefore = 0;
  long long bytesAfter = 0;
  // Set when a file could not be handled so that the run stops before the
  // next file (the single error handler).
  bool SaveOptFileError = false;
  std::string errorMessage;
  // The last file's values, for the views that show its code afterwards.
  std::string lastPageName;
  std::string lastOptFile;
  bool lastUseMacCode = false;
  bool lastIsCorrupt = false;
  bool lastNoHandling = false;

  // Where the single error message is shown; none: only reported as status.
  Dialogs* dialogs = nullptr;

  // Called before anything of the page is written, where set: false when
  // the page may write nothing (the run stopped before its turn).
  std::function<bool()> writeTurn;
  // Where the page's image work may run side by side; none: on threads of
  // the image optimizer's own.
  platform::TaskSpreader* threads = nullptr;

  // Called, where set, before an image is written where no output file
  // stands yet: brings into the duplicate the files of the web folder it
  // lacks, so a run after new files were added leaves none of them out.
  // Reports its progress on the observer.
  std::function<void(RunObserver& observer)> bringInMissingFiles;

  // The style sheets that pages link, each read once for the run.
  std::shared_ptr<markup::SheetStyles> sheetStyles = std::make_shared<markup::SheetStyles>();
  // The scripts and style sheets that pages of the web folder load with an
  // integrity hash, found once for the run.
  std::shared_ptr<HashPinnedFiles> hashPinned = std::make_shared<HashPinnedFiles>();
};

struct PageJob;
using PageStep = void (*)(PageJob&);

struct PageJob {
  PageJob(const Settings& s, RunObserver& o, OptimizeRun& r, std::stop_token st = {})
      : settings(s), observer(o), run(r), stop(st) {}

  const Settings& settings;
  RunObserver& observer;
  OptimizeRun& run;
  std::stop_token stop;

  // The file handed over.
  std::string sourceFile;  // absolute path
  std::string content;     // its bytes as read (empty for images)
  std::string relPath;     // below the web folder, "/"-separated, may be empty
  long long sourceSize = 0;  // data length of the source file
  // A text file handed over without its text although it holds some.
  bool sourceUnread = false;

  // Working state.
  std::string text;           // the page as the steps change it
  std::string untouchedText;  // the page as read (no analytics code)
  std::string sourcePath;
  std::string PageName;  // the file name; page kinds are tested on it
  bool doText = true;
  bool isJPEG = false;
  bool isImage = false;
  bool isLong = false;  // sourceSize > kLongPageBytes
  long long lengthBefore = 0;
  long long lengthAfter = 0;
  long long lengthAsRead = 0;  // of the text handed over, before any step
  std::time_t sourceCreationDate = 0;
  std::time_t sourceModificationDate = 0;
  std::string sourceCreator;
  bool windowsLineEnds = false;  // CR LF
  bool unixLineEnds = false;     // LF alone
  bool hasFileMarker = false;
  bool handled = false;
  bool noHandling = false;  // excluded
  bool isSeparated = false;
  bool isXHTML = false;
  bool UseMacCode = false;  // the page declares Mac Roman
  bool wheelVisible = false;
  std::string logLabel;
  std::string imageNote;  // why the image was copied as it is, for its row
  // Why a file of text is written as it was read although it is handled:
  // code that must keep the bytes a hash names. Shown in its row.
  std::string keptNote;
  bool keepJPEG = false;
  bool keepPNG = false;

  // The markup steps' buffer and the markup scan of `text` they hand on
  // from step to step (it checks itself against the text it is asked for).
  markup::TextWork textWork;

  // The page's protected blocks (their stores are the code steps' work).
  PrepareHandling blocks;
  bool isCorrupt() const { return blocks.isCorrupt; }

  CompletionCounters completion;

  // Where the page is written, once located.
  std::string OptFile;
  // The page could not be written; its row reports the error.
  bool writeFailed = false;
  std::string writeError;
  bool diskFull = false;  // the write failed for want of room on the disk
  // The reference copy to refresh once the page is written (size mode).
  std::string referenceCopy;

  // Status of a step: the short text, or on a long page the long text with
  // the busy wheel shown (until the page is done).
  void status(std::string_view shortText) { observer.status(shortText); }
  void status(std::string_view shortText, std::string_view longText) {
    if (isLong) {
      if (!wheelVisible) observer.progressWheel(true);
      wheelVisible = true;
      observer.status(longText);
    } else {
      observer.status(shortText);
    }
  }
  bool stopRequested() const { return stop.stop_requested(); }

  // The page lies in the run's web folder, its output in the duplicate.
  // The run hands a file of no web folder on without a relative path; its
  // output lies directly in the output folder.
  bool ofWebFolder() const { return run.where().ofWebFolder(sourceFile, relPath); }
};

}  // namespace trimora
