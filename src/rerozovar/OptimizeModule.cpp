// The frame of the page optimizer: page state, the step table, the two
// gates, the end of the page and the single error handler.

#include "rerozovar/OptimizeModule.h"

#include <sys/stat.h>

#include <array>
#include <exception>

#include "app/Dialogs.h"
#include "platform/ResourceFork.h"
#include "app/FileKinds.h"
#include "rerozovar/steps/Steps.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::OptimizeModule {

namespace {

constexpr std::array<StepEntry, 24> kSteps = {{
    {7, "PrepareCode", StepGuard::Handled, &PrepareCode},
    {9, "QualifyHostURLs", StepGuard::Handled, &QualifyHostURLs},
    {10, "Separation", StepGuard::Handled, &SeparatePage},
    {11, "RemoveWasteSpaceFromCopy", StepGuard::Separated, &RemoveWasteSpaceFromCopy},
    {12, "EncodeEmailAddresses", StepGuard::Separated, &EncodeEmailAddresses},
    {13, "RemoveCodeComments", StepGuard::Handled, &RemoveCodeComments},
    {14, "OptimizeCode", StepGuard::Handled, &OptimizeCode},
    {15, "ReplaceFixedEntities", StepGuard::Handled, &ReplaceFixedEntities},
    {16, "RemoveEditorTags", StepGuard::Handled, &RemoveEditorTags},
    {17, "CompleteImageAttributes", StepGuard::Separated, &CompleteImageAttributes},
    {18, "RemoveHTMLComments", StepGuard::NotScriptOrStyle, &RemoveHTMLComments},
    {19, "CompactStyleAttributes", StepGuard::Separated, &CompactStyleAttributes},
    {20, "PageIsXHTML", StepGuard::Separated, &PageIsXHTML},
    {21, "RemoveQuotationMarks", StepGuard::SeparatedNotXHTML, &RemoveQuotationMarks},
    {22, "RemoveTemplateComments", StepGuard::Template, &RemoveTemplateComments},
    {23, "CollapseSpaceRuns", StepGuard::SeparatedNoCsp, &CollapseSpaceRuns},
    {24, "RemoveTabs", StepGuard::Handled, &RemoveTabs},
    {25, "TidyTagSpacing", StepGuard::Separated, &TidyTagSpacing},
    {25, "RemoveEndTags", StepGuard::SeparatedNotXHTML, &RemoveEndTags},
    {26, "RemoveLineBreaks", StepGuard::Separated, &RemoveLineBreaks},
    {27, "RemoveMarkupSpace", StepGuard::Separated, &RemoveMarkupSpace},
    {28, "RemoveEmptyElements", StepGuard::Separated, &RemoveEmptyElements},
    {29, "Recombination", StepGuard::Separated, &RecombinePage},
    {30, "ApplyFinalFixups", StepGuard::Handled, &ApplyFinalFixups},
}};

bool guardHolds(StepGuard g, const PageJob& job) {
  using FileKinds::nameHas;
  switch (g) {
    case StepGuard::Handled: return true;
    case StepGuard::Separated: return job.isSeparated;
    case StepGuard::SeparatedNotXHTML: return job.isSeparated && !job.isXHTML;
    case StepGuard::SeparatedNoCsp: return job.isSeparated && !text::contains(job.text, "<csp:");
    case StepGuard::NotScriptOrStyle:
      return !FileKinds::isScriptOrStyleName(job.PageName);
    case StepGuard::Template: return nameHas(job.PageName, ".tpl");
  }
  return false;
}

// The page start and the preamble up to the size-mode test.
void startPage(PageJob& job, const std::string& sourceFile, std::string content,
               const std::string& relPath) {
  job.sourceFile = sourceFile;
  job.relPath = relPath;
  job.doText = !job.settings.getBool("OptimizeOnlyImages");
  job.blocks.reset();
  job.wheelVisible = false;

  // The page name: the file name, or the last field of the relative path.
  std::string name = text::replaceAllBytes(text::nthFieldBytes(sourceFile, "/",
                                           text::countFieldsBytes(sourceFile, "/")), "\\", "");
  if (!relPath.empty())
    name = std::string(text::nthFieldBytes(relPath, "/", text::countFieldsBytes(relPath, "/")));
  job.PageName = std::string(text::trim(name));
  job.sourcePath = sourceFile;
  job.isJPEG = FileKinds::isJPEGName(job.PageName);
  job.isImage = job.isJPEG || FileKinds::isPNGName(job.PageName);

  struct stat st {};
  if (::stat(sourceFile.c_str(), &st) == 0) {
    job.sourceSize = static_cast<long long>(st.st_size);
    job.sourceModificationDate = st.st_mtime;
    job.sourceCreationDate = st.st_mtime;  // Linux keeps no settable creation date
  } else {
    job.sourceSize = static_cast<long long>(content.size());
  }
  job.isLong = job.sourceSize > kLongPageBytes;

  // Handed no text for a file that holds some: the text was never read.
  job.sourceUnread = !job.isImage && content.empty() && job.sourceSize > 0;
  job.untouchedText = content;
  job.lengthAsRead = static_cast<long long>(content.size());
  job.text = std::move(content);
  if (!job.isImage) InsertAnalyticsCode(job);

  // What the written page is compared with is the page with its inserted
  // code: the code the user asked for does not count against the bytes
  // the page's own text saved.
  job.lengthBefore = job.isImage
                         ? job.sourceSize + static_cast<long long>(
                                                platform::resourceForkSize(sourceFile))
                         : static_cast<long long>(job.text.size());
}

void runPage(PageJob& job, const std::string& sourceFile, std::string content,
             const std::string& relPath) {
  startPage(job, sourceFile, std::move(content), relPath);
  if (CheckReferenceCopy(job)) return;  // unchanged since the last run

  // The page's own line ends, as read (inserted code does not change them).
  // A page without any takes the line breaks the steps put in as this
  // system writes them: a lone CR ends no line here.
  job.windowsLineEnds = text::containsBytes(job.untouchedText, "\r\n");
  job.unixLineEnds = !job.windowsLineEnds && (job.untouchedText.find('\n') != std::string::npos ||
                                              job.untouchedText.find('\r') == std::string::npos);
  job.observer.fileLabel(job.settings.getBool("ShowFilePaths")
                             ? job.run.where().webFolderName + "/" + job.relPath
                             : job.PageName);
  // Every line end becomes a return (CR LF counts as one).
  if (job.doText) text::normalizeLineEndsInPlace(job.text, '\r');
  TestExclusion(job);
  if (job.handled && job.doText) {
    // A file whose bytes are no text (an image or a download saved under
    // a page's name) is no page: it is copied as it is.
    if (const std::string why = text::notTextBecause(job.untouchedText); !why.empty())
      job.keptNote = "(kept: not text, " + why + ")";
    else
      KeepHashPinnedCode(job);
  }
  // A page in UTF-16 or in a set that shifts into two-byte characters by
  // escapes has bytes of "<", quotes, blanks and tabs inside its
  // characters: no step can read it as markup, so it is written as read.
  const bool notAsciiBytes =
      !job.isImage && !text::escapedOrWideCharset(job.untouchedText).empty();

  // Gate A (not handled) and gate B (page code not optimized).
  if (job.handled && job.doText && !notAsciiBytes && job.keptNote.empty()) {
    for (const StepEntry& step : kSteps)
      if (guardHolds(step.when, job)) step.run(job);
  }

  // End of the page: what is written.
  if (!job.handled) job.observer.status("Excluding file:  " + job.PageName);
  job.lengthAfter = static_cast<long long>(job.text.size());
  // An image has no text to write as read: its sizes are its file's and
  // its copy's (the image branch measures the copy).
  if (!job.isImage && (job.isCorrupt() || job.noHandling || job.hasFileMarker || !job.doText ||
                       notAsciiBytes || !job.keptNote.empty())) {
    // Written as read, without the inserted code, which therefore counts
    // for nothing: the row gives what the copy lost against the page as
    // read (the waste white space of a page that cannot be protected).
    job.text = job.untouchedText;
    job.lengthBefore = job.lengthAsRead;
    job.lengthAfter = static_cast<long long>(job.text.size());
  }
  // A page that came out empty is written as one line end of its own kind,
  // which is not counted; one that had none, as an empty page has, gets
  // none. A server page stays empty, since a byte it printed before the
  // headers of the pages that include it would break them.
  if (!job.isImage && !job.sourceUnread && job.text.empty() &&
      !FileKinds::isServerPageName(job.PageName) &&
      job.untouchedText.find_first_of("\r\n") != std::string::npos)
    job.text = job.windowsLineEnds ? "\r\n" : job.unixLineEnds ? "\n" : "\r";
  WriteOutputFile(job);
}

}  // namespace

std::span<const StepEntry> stepTable() { return kSteps; }

void OptimizeFile(const Settings& settings, RunObserver& observer, OptimizeRun& run,
                  const std::string& sourceFile, std::string content, const std::string& relPath,
                  std::stop_token stop) {
  try {
    PageJob job(settings, observer, run, stop);
    struct Keep {  // on every way out, also an early one
      PageJob& job;
      ~Keep() {
        if (job.wheelVisible) job.observer.progressWheel(false);
        job.run.lastPageName = job.PageName;
        job.run.lastOptFile = job.OptFile;
        job.run.lastUseMacCode = job.UseMacCode;
        job.run.lastIsCorrupt = job.isCorrupt();
        job.run.lastNoHandling = job.noHandling;
      }
    } keep{job};
    runPage(job, sourceFile, std::move(content), relPath);
  } catch (...) {
    // One handler for the whole page: the run stops before its next file.
    run.SaveOptFileError = true;
    run.errorMessage = std::string(kUnexpectedError);
    try {
      observer.status(kUnexpectedError);
      if (run.dialogs) MessageModule::Message(*run.dialogs, kUnexpectedError, "", "", 0);
    } catch (...) {
    }
  }
}

}  // namespace trimora::OptimizeModule
