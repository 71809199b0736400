#include "checkers/links/LinkCheckCall.h"

namespace trimora::links {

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

Scope scopeOf(RunScope scope) {
  switch (scope) {
    case RunScope::File: return Scope::File;
    case RunScope::Folder: return Scope::Folder;
    case RunScope::WebFolder: return Scope::WebFolder;
  }
  return Scope::WebFolder;
}

}  // namespace

void LinkCheckCall::beginRun(RunContext& context) {
  LinkCheckRunContext run;
  run.webFolderPath = context.webFolderPath;
  run.webFolderName = context.webFolderName;
  run.scope = scopeOf(context.scope);
  run.singleChosenFile = context.scope == RunScope::File;
  module_ = std::make_unique<CheckLinksModule>(run);
  if (timeout_) module_->setRequestTimeout(timeout_);
  module_->collectAllFiles(context.webFolderPath, context.stop);
}

FileOutcome LinkCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                  RunContext& context) {
  if (file.isImage) return FileOutcome::Done;
  if (!module_) beginRun(context);
  StatusOnly observer(context.observer);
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
