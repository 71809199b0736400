#pragma once
// "Optimize Web Files" as the processing run's per-file call: the page
// optimizer's rows join the run's log, its status goes to the run's
// observer, its totals to the run's.

#include "processing/RunContext.h"
#include "rerozovar/PageJob.h"

namespace trimora {

class OptimizeCall : public PerFileCall {
 public:
  void beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;
  void endRun(RunContext& context) override;

  // What the optimizer kept of the last run (files, bytes before and after).
  const OptimizeRun& optimizeRun() const { return optimizeRun_; }

 private:
  class Forward : public RunObserver {
   public:
    RunContext* context = nullptr;
    void status(std::string_view t) override { context->observer.status(t); }
    void fileLabel(std::string_view t) override { context->observer.fileLabel(t); }
    void progress(long value, long maximum) override { context->observer.progress(value, maximum); }
    void logRow(const LogListRow& row) override { context->addRow(row); }
  };
  OptimizeRun optimizeRun_;
  Forward forward_;
  const Settings* toolsFor_ = nullptr;
};

}  // namespace trimora
