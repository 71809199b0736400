#include "processing/OptimizeCall.h"

#include "processing/RunLog.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"

namespace trimora {

FileOutcome OptimizeCall::beginRun(RunContext& c) {
  optimizeRun_ = OptimizeRun{};
  optimizeRun_.places = &c.places;
  optimizeRun_.dialogs = &c.dialogs;
  forward_.context = &c;
  pngCount_ = {};
  toolsFor_.clear();
  return FileOutcome::Done;
}

FileOutcome OptimizeCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& c) {
  if (forward_.context != &c) beginRun(c);
  // A run that switches web folders switches settings too: the tools
  // follow, and measure the images of the new web folder.
  if (toolsFor_.empty() || toolsFor_ != c.places.canonicalWebFolder) {
    optimizeRun_.tools = OptimizeModule::builtInTools(c.settings(), c.places.webFolderPath, &pngCount_);
    toolsFor_ = c.places.canonicalWebFolder;
  }
  OptimizeModule::OptimizeFile(c.settings(), forward_, optimizeRun_, file.path, std::move(text),
                               relPath, c.stop);
  if (optimizeRun_.SaveOptFileError) return FileOutcome::Failed;
  return c.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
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

void OptimizeCall::finishRun(RunContext& c) { appendOptimizeSummary(c, optimizeRun_.totalSaved); }

void OptimizeCall::endRun(RunContext& c) {
  OptimizeModule::FinishRun(optimizeRun_);
  c.report.hasPNGs = pngCount_.hasPNGs;
  optimizeRun_.places = nullptr;  // the run's places end with the run
  forward_.context = nullptr;
}

}  // namespace trimora
