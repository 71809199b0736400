#include "processing/OptimizeCall.h"

#include "processing/DuplicateTree.h"
#include "processing/RunLog.h"
#include "processing/WorkerPool.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"

namespace trimora {

FileOutcome OptimizeCall::beginRun(RunContext& c) {
  std::lock_guard lock(mutex_);
  beginRunLocked(c);
  return FileOutcome::Done;
}

void OptimizeCall::beginRunLocked(RunContext& c) {
  optimizeRun_ = OptimizeRun{};
  optimizeRun_.places = &c.places;
  optimizeRun_.dialogs = &c.dialogs;
  runContext_ = &c;
  pngCount_ = {};
  toolsFor_.clear();
  std::lock_guard missing(missingMutex_);
  missingBroughtIn_.clear();
}

void OptimizeCall::bringInMissingFiles(RunContext& run, std::stop_token stop,
                                       RunObserver& observer) {
  // Images waiting here need the copy done, not done again: once it has
  // been made for this web folder, the duplicate lacks nothing an image's
  // output could need (its own file came in with the rest).
  std::lock_guard lock(missingMutex_);
  const RunPlaces& at = run.places;
  if (at.canonicalWebFolder.empty() || missingBroughtIn_ == at.canonicalWebFolder) return;
  observer.status("Updating your duplicate web folder - please wait");
  observer.fileLabel("");
  observer.progress(0, 0);
  DuplicateTree::UpdateDuplicateWFContents(at.canonicalWebFolder, at.outputPath, at.webFolderName,
                                           DuplicateTree::mirrorOptions(run.settings()),
                                           run.settings(), at.timePrecision, stop);
  if (!stop.stop_requested()) missingBroughtIn_ = at.canonicalWebFolder;
}

FileOutcome OptimizeCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& c) {
  // On a worker the page has a context of its own; the run's holds the
  // places and settings.
  RunContext& run = c.runContext ? *c.runContext : c;
  OptimizeRun page;
  {
    std::lock_guard lock(mutex_);
    if (runContext_ != &run) beginRunLocked(run);
    // A run that switches web folders switches settings too: the tools
    // follow, and measure the images of the new web folder.
    if (toolsFor_.empty() || toolsFor_ != run.places.canonicalWebFolder) {
      optimizeRun_.tools =
          OptimizeModule::builtInTools(run.settings(), run.places.webFolderPath, &pngCount_);
      optimizeRun_.sheetClasses = std::make_shared<markup::SheetClasses>();
      optimizeRun_.hashPinned = std::make_shared<HashPinnedFiles>();
      toolsFor_ = run.places.canonicalWebFolder;
    }
    page.tools = optimizeRun_.tools;
    page.sheetClasses = optimizeRun_.sheetClasses;
    page.hashPinned = optimizeRun_.hashPinned;
  }
  page.places = &run.places;
  page.dialogs = &c.dialogs;
  page.writeTurn = c.writeTurn;
  page.bringInMissingFiles = [this, &run, stop = c.stop](RunObserver& o) {
    bringInMissingFiles(run, stop, o);
  };
  // An image's trials go to the run's idle workers; a file the run handles
  // itself has the run's share of threads to itself.
  platform::OwnThreads own(workerCount(run.settings().getInt("WorkerThreads")));
  page.threads = c.threads ? c.threads : &own;
  Forward forward(c);
  OptimizeModule::OptimizeFile(c.settings(), forward, page, file.path, std::move(text), relPath,
                               c.stop);
  page.threads = nullptr;  // its own end here
  const bool failed = page.SaveOptFileError;
  if (c.runContext) {
    c.commit = [this, page = std::move(page)] { addPage(page); };
  } else {
    addPage(page);
  }
  if (failed) return FileOutcome::Failed;
  return c.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void OptimizeCall::addPage(const OptimizeRun& page) {
  std::lock_guard lock(mutex_);
  OptimizeRun& r = optimizeRun_;
  r.totalSaved += page.totalSaved;
  r.files += page.files;
  r.writeErrors += page.writeErrors;
  r.bytesBefore += page.bytesBefore;
  r.bytesAfter += page.bytesAfter;
  if (page.SaveOptFileError) {
    r.SaveOptFileError = true;
    r.errorMessage = page.errorMessage;
  }
  r.lastPageName = page.lastPageName;
  r.lastOptFile = page.lastOptFile;
  r.lastUseMacCode = page.lastUseMacCode;
  r.lastIsCorrupt = page.lastIsCorrupt;
  r.lastNoHandling = page.lastNoHandling;
}

void appendOptimizeSummary(RunContext& c, long long totalSaved) {
  if (c.rowCount() == 0) return;
  const long long percent = RunLog::percentSaved(totalSaved, c.webSize);
  c.report.totalWebPercent = percent;
  if (c.places.scope != RunScope::WebFolder || c.places.smartHandlingOn || c.isDupSmartHandling ||
      c.stopRequested())
    return;
  const std::size_t first = c.rowCount();
  for (LogListRow& row : RunLog::summaryRows(c.webSize, totalSaved, percent))
    c.addRow(std::move(row));
  c.setBold(first + 3, 0);
  c.report.offerPngAdvice = true;
}

void OptimizeCall::finishRun(RunContext& c) {
  c.failedItems += optimizeRun_.writeErrors;
  appendOptimizeSummary(c, optimizeRun_.totalSaved);
}

void OptimizeCall::endRun(RunContext& c) {
  std::lock_guard lock(mutex_);
  c.report.hasPNGs = pngCount_.hasPNGs;
  optimizeRun_.places = nullptr;  // the run's places end with the run
  runContext_ = nullptr;
}

}  // namespace trimora
