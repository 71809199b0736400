#pragma once
// The page optimizer: OptimizeFile takes one file of the web folder through
// the steps of the step table and writes the result into the duplicate web
// folder, with one log row.
//
// Order (every file): page start, analytics code, page name and sizes,
// size-mode reference test (may end the call), line-end flags and CR line
// ends, exclusion test. Then, for handled text files only (gate A: handled,
// gate B: page code optimized): pre-pass, URL qualification, separation,
// the markup and code steps, recombination, final fix-ups. Then, for every
// file: the text to write, the output file, the log row.

#include <cstddef>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "rerozovar/PageJob.h"

namespace trimora::OptimizeModule {

inline constexpr std::string_view kUnexpectedError =
    "An unexpected error occurred while optimizing.";
inline constexpr std::string_view kDiskFull =
    "The optimized files cannot be written: the disk is full.";
// Why a page whose text was never read was copied as it is instead.
inline constexpr std::string_view kUnreadPage = "its text was not read; it was copied as it is";
// The file marker: a file holding it is written exactly as read.
inline constexpr std::string_view kFileMarker = "$__FILE__=__FILE__;";

// One page through the whole pipeline. sourceFile is the file's absolute
// path, content its bytes (empty for JPEG and PNG images, which are not
// read), relPath its path below the web folder ("/"-separated; may be empty
// for a single file from elsewhere). Errors never escape: they end in the
// single handler (run.SaveOptFileError, run.errorMessage).
void OptimizeFile(const Settings& settings, RunObserver& observer, OptimizeRun& run,
                  const std::string& sourceFile, std::string content,
                  const std::string& relPath, std::stop_token stop = {});

// One entry of the step table; the frame checks `when` before it runs a step.
enum class StepGuard {
  Handled,            // every handled text file
  Separated,          // pages cut into page text and blocks
  SeparatedNotXHTML,  // cut and not XHTML
  SeparatedNoCsp,     // cut and holding no "<csp:"
  NotScriptOrStyle,   // name of none of the kinds .js, .vbs, .css
  Template,           // name of kind .tpl
};
struct StepEntry {
  int number;
  std::string_view name;
  StepGuard when;
  PageStep run;
};
// Steps 7 to 30, in order.
std::span<const StepEntry> stepTable();

// --- The steps of this module (each on the page job) ---

// Analytics code before the first body (or head) end tag of a markup page.
void InsertAnalyticsCode(PageJob& job);
std::string InsertAnalyticsCode(std::string_view text, std::string_view code, bool bodyTag,
                                bool headTag);

// Size mode of smart handling: true when the file's reference copy has the
// file's size, so the file is left alone. Otherwise remembers in
// job.referenceCopy where the copy is refreshed once the page is written.
bool CheckReferenceCopy(PageJob& job);
// Copies the source over its reference copy (folders created as needed).
void RefreshReferenceCopy(PageJob& job);

void TestExclusion(PageJob& job);
// Code whose bytes a hash names is written as it was read: a script or
// style sheet that a page of the web folder loads with an integrity
// attribute, and a page whose security policy pins its inline code by hash.
void KeepHashPinnedCode(PageJob& job);
void PrepareCode(PageJob& job);
std::string PrepareCode(std::string_view text, std::string_view pageName);

void QualifyHostURLs(PageJob& job);
// A "/" after the host of every quoted URL attribute value of the markup
// that names a scheme and a host and nothing more.
std::string QualifyHostURLs(std::string_view text, std::string_view pageName);

bool NeedsSeparation(std::string_view pageName, std::string_view text);
void SeparatePage(PageJob& job);
// A separated page that could not be protected is written as read: its
// copy as read loses its waste white space here (RemoveSpace), in its
// markup only.
void RemoveWasteSpaceFromCopy(PageJob& job);

void RecombinePage(PageJob& job);
void ApplyFinalFixups(PageJob& job);
// The text of ApplyFinalFixups: what it reads of the page job besides the text.
struct FinalFixupOptions {
  bool separated = false;
  bool windowsLineEnds = false;
  bool unixLineEnds = false;
  bool removeCommentsJS = false;
  // What the page's style rules say of its elements' white space (those
  // that keep it keep their blank lines), or nothing.
  const markup::PageStyles* styles = nullptr;
  // The page's scripts take its markup over as it stands: the repairs of
  // its markup (blank lines, line breaks before objects, the blanks of
  // two editor layouts) are not made.
  bool hydrated = false;
  // The page as read, when its line ends after PHP code are to be kept as
  // they print.
  std::string_view asRead;
};
std::string FinalFixups(std::string text, std::string_view pageName, const FinalFixupOptions& o);

// The output file: location, write, image branch, dates, label, log row.
void WriteOutputFile(PageJob& job);
void AddLogRow(PageJob& job);

// Cells of the log row: bytes saved padded to six characters, percent
// padded to two.
std::string FormatBytesSaved(long long bytes);
std::string FormatPercent(long long percent);
// The percentage saved, rounded half up; 0 when nothing was saved.
long long PercentSaved(long long before, long long after);

// The 30 bytes after the first "charset=" name a Mac Roman-like set.
bool DeclaresMacCode(std::string_view text);

}  // namespace trimora::OptimizeModule
