#pragma once
// "Check (and Complete) Tags" as the processing run's per-file call: a
// CheckTagsModule per web folder (it keeps the image sizes measured there),
// each page's rows added to the run's log. Pages handled side by side each
// take a module of their own from the ones made for the web folder.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checkers/tags/CheckTagsModule.h"
#include "processing/RunContext.h"

namespace trimora::tags {

class TagCheckCall : public PerFileCall {
 public:
  // How the modules measure the images of a web folder (its path given);
  // by default on disk.
  using ImageLookups =
      std::function<std::unique_ptr<attributes::ImageLookup>(const std::string& webFolderPath)>;
  explicit TagCheckCall(ImageLookups images = {}) : images_(std::move(images)) {}

  FileOutcome beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;
  bool concurrent() const override { return true; }

 private:
  std::unique_ptr<CheckTagsModule> takeModule(RunContext& run);
  void giveBack(std::unique_ptr<CheckTagsModule> module, const std::string& madeFor);

  std::mutex mutex_;
  std::vector<std::unique_ptr<CheckTagsModule>> modules_;  // not in use
  std::string moduleFor_;  // the canonical web folder the modules measure images in
  ImageLookups images_;
};

}  // namespace trimora::tags
