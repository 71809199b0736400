#include "checkers/tags/TagCheckCall.h"

#include <stdexcept>

namespace trimora::tags {

namespace {

// Passes the page's status texts on; its rows reach the log through the
// run, which keeps them for the current and history logs.
class StatusOnly : public RunObserver {
 public:
  explicit StatusOnly(RunObserver& to) : to_(to) {}
  void status(std::string_view text) override { to_.status(text); }
  void fileLabel(std::string_view text) override { to_.fileLabel(text); }
  void progress(long value, long maximum) override { to_.progress(value, maximum); }

 private:
  RunObserver& to_;
};

links::Scope scopeOf(RunScope scope) {
  switch (scope) {
    case RunScope::File: return links::Scope::File;
    case RunScope::Folder: return links::Scope::Folder;
    case RunScope::WebFolder: return links::Scope::WebFolder;
  }
  return links::Scope::WebFolder;
}

}  // namespace

void TagCheckCall::beginRun(RunContext& context) {
  TagCheckContext run;
  run.webFolderPath = context.webFolderPath;
  run.webFolderName = context.webFolderName;
  run.duplicatePath = context.duplicatePath;
  run.savePath = context.savePath.empty() ? context.outputPath : context.savePath;
  if (!context.backupPath.empty())
    run.backupFolder = context.backupPath + context.webFolderName + "/";
  run.scope = scopeOf(context.scope);
  run.smartHandlingOn = context.smartHandlingOn;
  run.singleFileProgress = context.scope == RunScope::File;
  run.totalLevels = context.totalLevels;
  module_ = std::make_unique<CheckTagsModule>(run);
}

FileOutcome TagCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& context) {
  if (file.isImage) return FileOutcome::Done;  // JPEG and PNG files are never checked
  if (!module_) beginRun(context);
  StatusOnly observer(context.observer);
  TagCheckResult result =
      module_->CheckTags(file.path, text, relPath, context.settings(), observer, context.stop);
  for (LogListRow& row : result.rows) context.addRow(std::move(row));
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

}  // namespace trimora::tags
