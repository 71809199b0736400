#pragma once
// "Check (and Complete) Tags" as the processing run's per-file call: one
// CheckTagsModule per run (it keeps the image sizes measured so far), each
// page's rows added to the run's log.

#include <memory>

#include "checkers/tags/CheckTagsModule.h"
#include "processing/RunContext.h"

namespace trimora::tags {

class TagCheckCall : public PerFileCall {
 public:
  void beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;

 private:
  std::unique_ptr<CheckTagsModule> module_;
};

}  // namespace trimora::tags
