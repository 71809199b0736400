#pragma once
// "Check for Broken Links" as the processing run's per-file call: one
// CheckLinksModule per run, its site file list filled before the first
// page, each page's rows added to the run's log.

#include <memory>

#include "checkers/links/CheckLinksModule.h"
#include "processing/RunContext.h"

namespace trimora::links {

class LinkCheckCall : public PerFileCall {
 public:
  void beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;

  // What the last run checked (nothing before the first run).
  CheckLinksModule::Counters counters() const {
    return module_ ? module_->counters() : CheckLinksModule::Counters{};
  }

  // For tests: the deadline of one HTTP request (by default DirectConnect decides).
  void setRequestTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

 private:
  std::unique_ptr<CheckLinksModule> module_;
  std::optional<std::chrono::milliseconds> timeout_;
};

}  // namespace trimora::links
