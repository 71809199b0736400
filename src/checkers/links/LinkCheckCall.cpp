#include "checkers/links/LinkCheckCall.h"

namespace trimora::links {

void LinkCheckCall::beginRun(RunContext& context) {
  LinkCheckRunContext run;
  run.webFolderPath = context.webFolderPath;
  run.webFolderName = context.webFolderName;
  run.scope = links::scopeOf(context.scope);
  run.singleChosenFile = context.scope == RunScope::File;
  module_ = std::make_unique<CheckLinksModule>(run);
  if (timeout_) module_->setRequestTimeout(timeout_);
  module_->collectAllFiles(context.webFolderPath, context.stop);
}

FileOutcome LinkCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                  RunContext& context) {
  if (file.isImage) return FileOutcome::Done;
  if (!module_) beginRun(context);
  StatusForwarder observer(context.observer);
  PageResult result =
      module_->CheckLinks(file.path, text, relPath, context.settings(), observer, context.stop);
  for (BrokenLinkRow& row : result.rows) {
    const bool bold = row.bold;
    context.addRow(std::move(row.row));
    if (bold) context.setBold(context.rowCount() - 1, 1);
  }
  if (module_->badExtLink) {
    context.badExtLink = true;
    module_->badExtLink = false;
  }
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

}  // namespace trimora::links
