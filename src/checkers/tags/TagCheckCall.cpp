/*
 * Checks one page per handle() call with a CheckTagsModule borrowed from a pool, then carries the
 * result over into the page's context: counters, message, rows, reference copy. The mutex guards
 * the pool and the folder name it belongs to; it is not held while a page is checked, so checks
 * can overlap. beginRun() empties the pool before a run's first page.
 */
#include "checkers/tags/TagCheckCall.h"

#include <stdexcept>

#include "rerozovar/attributes/AttributeCompletion.h"

namespace trimora::tags {

FileOutcome TagCheckCall::beginRun(RunContext&) {
  std::lock_guard lock(mutex_);
  modules_.clear();
  moduleFor_.clear();
  return FileOutcome::Done;
}

std::unique_ptr<CheckTagsModule> TagCheckCall::takeModule(RunContext& run) {
  std::lock_guard lock(mutex_);
  // A run that switched web folders measures the images of the new one.
  if (moduleFor_ != run.places.canonicalWebFolder) {
    // Only idle modules are dropped here; one still checking a page is sorted out by giveBack().
    modules_.clear();
    moduleFor_ = run.places.canonicalWebFolder;
  }
  if (!modules_.empty()) {
    std::unique_ptr<CheckTagsModule> module = std::move(modules_.back());
    modules_.pop_back();
    return module;
  }
  // Points at the run's places, not the page's own context: a pooled module keeps this pointer for
  // later pages.
  const TagCheckContext context{&run.places, run.places.oneFile};
  if (images_) return std::make_unique<CheckTagsModule>(context, images_(run.places.webFolderPath));
  return std::make_unique<CheckTagsModule>(context);
}

void TagCheckCall::giveBack(std::unique_ptr<CheckTagsModule> module, const std::string& madeFor) {
  std::lock_guard lock(mutex_);
  // A module taken for a folder the pool has since left is not stored, and is destroyed on return.
  if (madeFor == moduleFor_) modules_.push_back(std::move(module));
}

FileOutcome TagCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& context) {
  if (file.isImage) return FileOutcome::Done;  // JPEG and PNG files are never checked
  RunContext& run = context.runContext ? *context.runContext : context;
  const std::string madeFor = run.places.canonicalWebFolder;
  std::unique_ptr<CheckTagsModule> module = takeModule(run);
  StatusForwarder observer(context.observer);
  // The module reads text through a view, so text must stay unmoved until this call returns.
  TagCheckResult result =
      module->CheckTags(file.path, text, relPath, context.settings(), observer, context.stop);
  giveBack(std::move(module), madeFor);
  if (!result.referenceCopy.empty()) {
    // Renewed once the page's results join the run: a page the run drops
    // (it was done after a file that stopped the run) is checked again.
    auto renew = [places = context.places, reference = std::move(result.referenceCopy),
                  page = std::move(text)] { renewReferenceCopy(places, reference, page); };
    if (context.runContext) context.commit = std::move(renew);
    else renew();
  }
  if (result.handled) ++context.filesExamined;
  if (result.notWritten) ++context.failedItems;
  if (!result.widthHeightError.empty())
    MessageModule::Message(context.dialogs, kWidthHeightError,
                           (relPath.empty() ? file.name : relPath) + ": " + result.widthHeightError,
                           "", 2);
  for (LogListRow& row : result.rows) context.addRow(std::move(row));
  // Thrown last, so the counts and rows gathered before the error are already in the context.
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

}  // namespace trimora::tags
