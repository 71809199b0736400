#include "checkers/tags/TagCheckCall.h"

#include <stdexcept>

namespace trimora::tags {

FileOutcome TagCheckCall::beginRun(RunContext&) {
  module_.reset();
  return FileOutcome::Done;
}

FileOutcome TagCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& context) {
  if (file.isImage) return FileOutcome::Done;  // JPEG and PNG files are never checked
  // A run that switched web folders measures the images of the new one.
  if (!module_ || moduleFor_ != context.places.canonicalWebFolder) {
    module_ = std::make_unique<CheckTagsModule>(
        TagCheckContext{&context.places, context.places.scope == RunScope::File});
    moduleFor_ = context.places.canonicalWebFolder;
  }
  StatusForwarder observer(context.observer);
  TagCheckResult result =
      module_->CheckTags(file.path, text, relPath, context.settings(), observer, context.stop);
  for (LogListRow& row : result.rows) context.addRow(std::move(row));
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

}  // namespace trimora::tags
