#pragma once
// "Check (and Complete) Tags" as the processing run's per-file call: one
// CheckTagsModule per web folder (it keeps the image sizes measured there),
// each page's rows added to the run's log.

#include <memory>
#include <string>

#include "checkers/tags/CheckTagsModule.h"
#include "processing/RunContext.h"

namespace trimora::tags {

class TagCheckCall : public PerFileCall {
 public:
  FileOutcome beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;

 private:
  std::unique_ptr<CheckTagsModule> module_;
  std::string moduleFor_;  // the canonical web folder the module measures images in
};

}  // namespace trimora::tags
