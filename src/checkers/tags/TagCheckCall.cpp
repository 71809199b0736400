#include "checkers/tags/TagCheckCall.h"

#include <stdexcept>

namespace trimora::tags {

void TagCheckCall::beginRun(RunContext& context) {
  TagCheckContext run;
  run.webFolderPath = context.webFolderPath;
  run.webFolderName = context.webFolderName;
  run.duplicatePath = context.duplicatePath;
  run.savePath = context.savePath.empty() ? context.outputPath : context.savePath;
  if (!context.backupPath.empty())
    run.backupFolder = context.backupPath + context.webFolderName + "/";
  run.scope = links::scopeOf(context.scope);
  run.smartHandlingOn = context.smartHandlingOn;
  run.singleFileProgress = context.scope == RunScope::File;
  run.totalLevels = context.totalLevels;
  module_ = std::make_unique<CheckTagsModule>(run);
}

FileOutcome TagCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& context) {
  if (file.isImage) return FileOutcome::Done;  // JPEG and PNG files are never checked
  if (!module_) beginRun(context);
  StatusForwarder observer(context.observer);
  TagCheckResult result =
      module_->CheckTags(file.path, text, relPath, context.settings(), observer, context.stop);
  for (LogListRow& row : result.rows) context.addRow(std::move(row));
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

}  // namespace trimora::tags
