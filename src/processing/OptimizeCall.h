#pragma once
// "Optimize Web Files" as the processing run's per-file call: the page
// optimizer's rows join the run's log, its status goes to the run's
// observer; it keeps the optimizer's totals and the PNG count of the run,
// and adds the summary rows of an optimize run over the whole web folder.

#include <mutex>
#include <string>

#include "processing/RunContext.h"
#include "rerozovar/PageJob.h"
#include "rerozovar/images/ImageOptimizer.h"

namespace trimora {

// The summary rows of an optimize run that went over the whole web folder
// (not stopped, no smart handling, not the follow-up of a duplicate-folder
// update), after the rows of its files: the size of the web files, the
// bytes and the percentage saved, and the speed-up of the site.
void appendOptimizeSummary(RunContext& context, long long totalSaved);

class OptimizeCall : public PerFileCall {
 public:
  FileOutcome beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;
  void finishRun(RunContext& context) override;
  void endRun(RunContext& context) override;
  bool concurrent() const override { return true; }
  // A page writes nothing before WriteOutputFile, which waits for its turn.
  bool writesInTurn() const override { return true; }

  // What the optimizer kept of the last run (files, bytes before and after).
  const OptimizeRun& optimizeRun() const { return optimizeRun_; }

 private:
  // A page's rows go to the context it is handled in, its status, progress
  // and busy wheel to the run's observer.
  class Forward : public RunObserver {
   public:
    explicit Forward(RunContext& c) : context(c) {}
    RunContext& context;
    void status(std::string_view t) override { context.observer.status(t); }
    void fileLabel(std::string_view t) override { context.observer.fileLabel(t); }
    void progress(long value, long maximum) override { context.observer.progress(value, maximum); }
    void progressWheel(bool shown) override { context.observer.progressWheel(shown); }
    void logRow(const LogListRow& row) override { context.addRow(row); }
  };
  void beginRunLocked(RunContext& context);
  // Once for each web folder of the run: the files its duplicate lacks.
  void bringInMissingFiles(RunContext& run, std::stop_token stop, RunObserver& observer);
  // What one page added to the run's totals.
  void addPage(const OptimizeRun& page);

  std::mutex mutex_;  // the members below, while pages are handled side by side
  OptimizeRun optimizeRun_;
  RunContext* runContext_ = nullptr;  // the run begun last
  images::ImageCounters pngCount_;
  // The canonical web folder the tools measure images in; "" before the first file.
  std::string toolsFor_;

  std::mutex missingMutex_;      // held while missing files are brought in
  std::string missingBroughtIn_;  // the canonical web folder they were brought in for
};

}  // namespace trimora
