#include "checkers/links/LinkCheckCall.h"

#include <stdexcept>

#include "processing/RunLog.h"
#include "settings/SettingsTable.h"

namespace trimora::links {

LinkCheckCall::LinkCheckCall(ConnectionTest* connectionTest) : connectionTest_(connectionTest) {}

FileOutcome LinkCheckCall::startRun(RunContext& context) {
  std::lock_guard lock(mutex_);
  modules_.clear();
  idle_.clear();
  moduleFor_.clear();
  siteFiles_ = 0;
  counted_ = {};
  outsideGate_.reset();
  if (!context.settings().getBool("ExternalLinkChecking")) return FileOutcome::Done;
  // The run's context lives as long as the run.
  outsideGate_ = std::make_shared<OutsideGate>(
      [this, &context] { return testConnection(context) == FileOutcome::Done; }, resolve_);
  return FileOutcome::Done;
}

FileOutcome LinkCheckCall::testConnection(RunContext& context) {
  ConnectionTest* test = connectionTest_;
  if (!test) {
    if (!ownConnectionTest_) ownConnectionTest_ = makeCurlConnectionTest();
    test = ownConnectionTest_.get();
  }
  const Settings& s = context.settings();
  const auto timeout = connectionTimeout_.value_or(
      std::chrono::milliseconds(s.getBool("DirectConnect") ? 30000 : 60000));
  // Only a name that cannot be resolved says the computer is off line: an
  // answer of any kind, a refusal or silence lets the check go on, and the
  // links themselves tell what they tell. The second site is asked only
  // when the first one's name cannot be resolved.
  for (const char* site : {"ConnectionTestSite1", "ConnectionTestSite2"}) {
    const ProbeResult outcome = test->probe("http://" + s.getText(site), timeout, context.stop);
    if (outcome == ProbeResult::Stopped) return FileOutcome::Stopped;
    if (outcome != ProbeResult::Unresolvable) return FileOutcome::Done;
  }
  MessageModule::Message(
      context.dialogs, "While verifying your internet connection an error type 103 occurred.",
      "If you are using a firewall, check if Trimora is allowed to make a http connection via "
      "port 80.\nIt is also possible that your Internet connection is down.",
      "", 1);
  return FileOutcome::Failed;
}

FileOutcome LinkCheckCall::beginRun(RunContext& context) {
  context.observer.progress(0, 0);
  context.observer.status("Counting files...");
  context.observer.stopEnabled(true);
  std::lock_guard lock(mutex_);
  moduleForWebFolder(context, context.dialogs);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void LinkCheckCall::moduleForWebFolder(RunContext& context, Dialogs& dialogs) {
  modules_.clear();
  idle_.clear();
  const RunPlaces& at = context.places;
  LinkCheckRunContext run;
  run.webFolderPath = at.webFolderPath;
  run.webFolderName = at.webFolderName;
  run.scope = scopeOf(at.scope);
  run.singleChosenFile = at.oneFile;  // the run's own fact: a drop of several pages is no one file
  auto first = std::make_unique<CheckLinksModule>(run);
  moduleFor_ = at.canonicalWebFolder;
  if (timeout_) first->setRequestTimeout(timeout_);
  first->setOutsideGate(outsideGate_);
  const SiteFileList::WalkResult listed = first->collectAllFiles(at.webFolderPath, context.stop);
  siteFiles_ = listed.files;
  if (!listed.errors.empty() && !listed.stopped) {
    // The files of a folder that cannot be read are missing from the list:
    // a link looked for by its name alone may be reported broken.
    constexpr std::size_t kShown = 10;
    std::string folders;
    for (std::size_t i = 0; i < listed.errors.size() && i < kShown; ++i)
      folders += "\n" + listed.errors[i];
    if (listed.errors.size() > kShown)
      folders += "\n(" + std::to_string(listed.errors.size() - kShown) + " more)";
    MessageModule::Message(dialogs, "An unexpected error occurred while counting web files.",
                           "These folders of the web folder could not be read, so links to their "
                           "files may be reported as broken:" + folders,
                           "", 2);
  }
  idle_.push_back(first.get());
  modules_.push_back(std::move(first));
}

CheckLinksModule& LinkCheckCall::takeModule(RunContext& run, Dialogs& dialogs) {
  std::lock_guard lock(mutex_);
  // A run that switched web folders resolves links in the new one.
  if (modules_.empty() || moduleFor_ != run.places.canonicalWebFolder) moduleForWebFolder(run, dialogs);
  if (idle_.empty()) {
    modules_.push_back(modules_.front()->sibling());
    return *modules_.back();
  }
  CheckLinksModule* m = idle_.back();
  idle_.pop_back();
  return *m;
}

void LinkCheckCall::giveBack(CheckLinksModule& module) {
  std::lock_guard lock(mutex_);
  counted_ += module.takeCounters();
  for (const auto& m : modules_)
    if (m.get() == &module) idle_.push_back(&module);
}

FileOutcome LinkCheckCall::handle(const FileItem& file, std::string text, std::string relPath,
                                  RunContext& context) {
  if (file.isImage) return FileOutcome::Done;
  RunContext& run = context.runContext ? *context.runContext : context;
  CheckLinksModule& module = takeModule(run, context.dialogs);
  StatusForwarder observer(context.observer);
  PageResult result =
      module.CheckLinks(file.path, text, relPath, context.settings(), observer, context.stop);
  module.badExtLink = false;
  giveBack(module);
  if (result.checked) ++context.filesExamined;
  context.failedItems += static_cast<long long>(result.linksNotHandled);
  for (BrokenLinkRow& row : result.rows) {
    const bool bold = row.bold;
    context.addRow(std::move(row.row));
    if (bold) {
      context.setBold(context.rowCount() - 1, 1);
      context.report.badExtLink = true;  // a row naming an external link
    }
  }
  if (result.unexpectedError) throw std::runtime_error(result.errorMessage);
  return context.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void LinkCheckCall::afterLastRow(RunContext& context) {
  // The links the rules passed by, after what the check found.
  const CheckLinksModule::Counters done = counters();
  auto notice = [&](std::string text) {
    LogListRow row;
    row.cells = {std::move(text), ""};
    context.addRow(std::move(row), true);
  };
  if (done.escapedLinks > 0)
    notice(RunLog::leftOutRow(
        "Not looked up", static_cast<long long>(done.escapedLinks), "link holding a %XX escape",
        "links holding a %XX escape",
        "\"" + std::string(SettingsTable::find("DecodeHexPairs")->caption) + "\" on looks up such links"));
  if (done.undecodedLinks > 0)
    notice(RunLog::leftOutRow("Not looked up", static_cast<long long>(done.undecodedLinks),
                              "link holding a \"%\" that is not decoded",
                              "links holding a \"%\" that is not decoded", ""));
  if (done.unreachableLinks > 0)
    notice(RunLog::leftOutRow("Not looked up", static_cast<long long>(done.unreachableLinks),
                              "external link beyond the home network",
                              "external links beyond the home network",
                              "the internet could not be reached"));
  // After every such run, one that found nothing included.
  if (context.rowCount() > 0 && context.settings().getBool("ExternalLinkChecking") &&
      !dontShowBrokenLinksMsg_)
    context.observer.showBrokenLinksAdvice();
}

CheckLinksModule::Counters LinkCheckCall::counters() const {
  std::lock_guard lock(mutex_);
  return counted_;
}

}  // namespace trimora::links
