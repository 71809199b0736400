#pragma once
// The tag checker of one "Check (and Complete) Tags" run. The run makes one
// CheckTagsModule (it keeps the image sizes measured so far) and hands it
// every eligible page with CheckTags. One call:
//
//  1. names the page, applies smart handling by file size (reference copies
//     in "Trimora Backup", renewed by the caller once the page is checked
//     and written: TagCheckResult::referenceCopy), the exclusion rules and
//     the "$__FILE__=__FILE__;" rule, reads the charset, turns line ends
//     into CR and tells whether the page is HTML-like;
//  2. cuts the protected blocks out and counts unbalanced tags (TagCount.h);
//     the counting sees the page with its script starts moved onto lines of
//     their own (scriptPrePass), the completion and the written page do not:
//     a line break put into a string of code or a <pre> would change it;
//  3. completes width and height (AddMissingWHAttributes), reports missing
//     alt attributes (CheckAltAttributes, .htm pages) and adds empty ones
//     (AddMissingAltAttributes, .htm pages); see
//     rerozovar/attributes/AttributeCompletion.h;
//  4. when something was added, puts the blocks back and writes the page
//     into the duplicate web folder with its own line ends and dates,
//     through the duplicate's one writer (platform::writeFileWithin); a
//     page that cannot be written gets an error row instead of its
//     "Added ..." rows.
//
// Rows go to observer.logRow when the page is done and are returned too.

#include <cstddef>
#include <ctime>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunObserver.h"
#include "app/RunPlaces.h"
#include "checkers/links/Neighbours.h"
#include "settings/Settings.h"

namespace trimora::attributes {
class ImageLookup;
class PageImages;
}

namespace trimora::tags {

struct TagCheckContext {
  // Where the run reads and writes (the run's own, read in place); the
  // module measures images in the web folder it names when it is made.
  const RunPlaces* places = nullptr;
  bool singleFileProgress = false;  // a run of one file: the check drives the bar
};

inline constexpr std::string_view kWidthHeightError =
    "An unexpected error occurred while adding missing Width and Height attributes.";

struct TagCheckResult {
  bool handled = false;   // false: smart handling found the page unchanged, or it is excluded
  bool htmlLike = false;  // the counting and completing phases ran
  bool written = false;   // the completed page was written
  bool notWritten = false;  // it was to be written but could not be (a row says why)
  std::string outputPath; // where it was (or would have been) written
  // Smart handling by file size: the page's reference copy, to be renewed
  // with the page as read (renewReferenceCopy) once its results count; ""
  // when it keeps its copy, or failed and is to be checked again next run.
  std::string referenceCopy;
  std::vector<LogListRow> rows;
  // The width and height completion ended early (the page's other checks
  // went on): the run shows kWidthHeightError with this as the detail.
  std::string widthHeightError;
  // The check ended early: the run shows "An unexpected error occurred
  // while checking tags." with errorMessage as the detail, and stops.
  bool unexpectedError = false;
  std::string errorMessage;
};

// Renews the reference copy of a checked page (TagCheckResult::referenceCopy)
// with the page's bytes as read.
void renewReferenceCopy(const RunPlaces& places, const std::string& reference,
                        std::string_view content);

class CheckTagsModule {
 public:
  explicit CheckTagsModule(TagCheckContext context);
  // For tests: measure the web folder's images through another lookup.
  CheckTagsModule(TagCheckContext context, std::unique_ptr<attributes::ImageLookup> images);
  ~CheckTagsModule();

  // filePath: the page's absolute path; text: its whole content as read;
  // relPath: its path below the web folder ("news/index.html"), for a page
  // from outside the web folder its name.
  TagCheckResult CheckTags(const std::string& filePath, std::string_view text,
                           std::string_view relPath, const Settings& settings,
                           RunObserver& observer, std::stop_token stop = {});

  // Page state as the last call left it.
  const std::string& PageName() const { return pageName_; }
  bool noHandling() const { return noHandling_; }
  bool UseMacCode() const { return useMacCode_; }
  bool isX() const { return isX_; }
  bool isCorrupt() const { return isCorrupt_; }
  bool addedSomething() const { return addedSomething_; }

  // The label of a row (cell 0).
  std::string defineLogLine(std::string_view path, std::string_view relPath,
                            std::string_view pageName) const;
  // n for a message: three blanks before a number below 10 (negative ones
  // too), none before larger ones.
  static std::string addSpaceToNumber(long long n);

  // The line ends of a page as read.
  enum class LineEnds { CR, CRLF, LF };
  static LineEnds lineEndsOf(std::string_view text);
  // True when the charset declaration names a set the page is read in as
  // Mac Roman ("macintosh", "us-ascii", "iso-8859", "IBM-850", "windows-1252").
  static bool usesMacCode(std::string_view text);
  // The script starts after a tab, ">" or (outside ".js" names) a blank,
  // and at the very start of the page, moved onto their own line.
  static std::string scriptPrePass(std::string_view text, std::string_view pageName);
  // Whether the tag check counts and completes the page (text with CR line ends).
  static bool isHtmlLike(std::string_view text, std::string_view pageName);
  // The page as the server reads it: the last block of code of a PHP page
  // may run to the end of the file (as files of code alone are written,
  // with no "?>"); the checks then see it closed there.
  static std::string withLastServerBlockClosed(std::string text, std::string_view pageName);

 private:
  bool unchangedBySize(const std::string& filePath, std::string_view relPath,
                       const Settings& settings, std::string& reference) const;
  // Writes the completed page; "" when it was written, else the row text saying why not.
  std::string writeBack(std::string pageText, LineEnds ends, const std::string& filePath,
                        std::string_view relPath, const Settings& settings,
                        RunObserver& observer, TagCheckResult& result);

  const RunPlaces& where() const;
  links::Scope scope() const { return links::scopeOf(where().scope); }

  TagCheckContext context_;
  std::unique_ptr<attributes::PageImages> images_;

  std::string pageName_;
  bool noHandling_ = false;
  bool useMacCode_ = false;
  std::string pageSet_;  // the set a page read as UTF-8 is written back in; "" for bytes as read
  bool isX_ = false;
  bool isCorrupt_ = false;
  bool addedSomething_ = false;
};

}  // namespace trimora::tags
