#include "checkers/links/LinkCheckCall.h"

#include <stdexcept>

namespace trimora::links {

LinkCheckCall::LinkCheckCall(ConnectionTest* connectionTest) : connectionTest_(connectionTest) {}

FileOutcome LinkCheckCall::startRun(RunContext& context) {
  module_.reset();
  moduleFor_.clear();
  siteFiles_ = 0;
  earlier_ = {};
  if (!context.settings().getBool("ExternalLinkChecking")) return FileOutcome::Done;
  switch (testConnection(context)) {
    case ProbeResult::Answered: return FileOutcome::Done;
    case ProbeResult::Stopped: return FileOutcome::Stopped;
    default: return FileOutcome::Failed;
  }
}

ProbeResult LinkCheckCall::testConnection(RunContext& context) {
  ConnectionTest* test = connectionTest_;
  if (!test) {
    if (!ownConnectionTest_) ownConnectionTest_ = makeCurlConnectionTest();
    test = ownConnectionTest_.get();
  }
  const Settings& s = context.settings();
  const auto timeout = connectionTimeout_.value_or(
      std::chrono::milliseconds(s.getBool("DirectConnect") ? 30000 : 60000));
  const ProbeResult first = test->probe("http://" + s.getText("ConnectionTestSite1"), timeout, context.stop);
  if (first == ProbeResult::Answered || first == ProbeResult::Stopped) return first;
  const ProbeResult second = test->probe("http://" + s.getText("ConnectionTestSite2"), timeout, context.stop);
  if (second == ProbeResult::Answered || second == ProbeResult::Stopped) return second;
  if (first == ProbeResult::Unresolvable && second == ProbeResult::Unresolvable) {
    MessageModule::Message(
        context.dialogs, "While verifying your internet connection an error type 103 occurred.",
        "If you are using a firewall, check if Trimora is allowed to make a http connection via "
        "port 80.\nIt is also possible that your Internet connection is down.",
        "", 1);
  } else {
    const ProbeResult why = second == ProbeResult::Unresolvable ? first : second;
    const std::string reason =
        why == ProbeResult::TimedOut
            ? "No answer came within " + std::to_string((timeout.count() + 999) / 1000) +
                  " seconds."
            : why == ProbeResult::Refused ? std::string("The connection was refused.")
                                          : std::string("The web site could not be found.");
    MessageModule::Message(context.dialogs,
                           "While verifying your internet connection no web site answered.",
                           reason + "\nIt is also possible that your Internet connection is down.",
                           "", 1);
  }
  return second;
}

FileOutcome LinkCheckCall::beginRun(RunContext& context) {
  context.observer.progress(0, 0);
  context.observer.status("Counting files...");
  context.observer.stopEnabled(true);
  moduleForWebFolder(context);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void LinkCheckCall::moduleForWebFolder(RunContext& context) {
  if (module_) earlier_ += module_->counters();
  const RunPlaces& at = context.places;
  LinkCheckRunContext run;
  run.webFolderPath = at.webFolderPath;
  run.webFolderName = at.webFolderName;
  run.scope = scopeOf(at.scope);
  run.singleChosenFile = at.scope == RunScope::File;
  module_ = std::make_unique<CheckLinksModule>(run);
  moduleFor_ = at.canonicalWebFolder;
  if (timeout_) module_->setRequestTimeout(timeout_);
  siteFiles_ = module_->collectAllFiles(at.webFolderPath, context.stop).files;
}

FileOutcome LinkCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                  RunContext& context) {
  if (file.isImage) return FileOutcome::Done;
  // A run that switched web folders resolves links in the new one.
  if (!module_ || moduleFor_ != context.places.canonicalWebFolder) moduleForWebFolder(context);
  StatusForwarder observer(context.observer);
  PageResult result =
      module_->CheckLinks(file.path, text, relPath, context.settings(), observer, context.stop);
  for (BrokenLinkRow& row : result.rows) {
    const bool bold = row.bold;
    context.addRow(std::move(row.row));
    if (bold) context.setBold(context.rowCount() - 1, 1);
  }
  if (module_->badExtLink) {
    context.report.badExtLink = true;
    module_->badExtLink = false;
  }
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void LinkCheckCall::finishRun(RunContext& context) {
  if (context.rowCount() > 0 && context.settings().getBool("ExternalLinkChecking") &&
      !dontShowBrokenLinksMsg_)
    context.observer.showBrokenLinksAdvice();
}

CheckLinksModule::Counters LinkCheckCall::counters() const {
  CheckLinksModule::Counters all = earlier_;
  if (module_) all += module_->counters();
  return all;
}

}  // namespace trimora::links
