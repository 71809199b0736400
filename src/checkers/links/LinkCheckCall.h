#pragma once
// "Check for Broken Links" as the processing run's per-file call: the test
// of the internet connection before the first external link beyond this
// computer and the private networks is checked, one
// CheckLinksModule per web folder with that folder's file list, each
// page's rows added to the run's log, and the broken-links advice at the
// end of the run.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "checkers/links/CheckLinksModule.h"
#include "checkers/links/ConnectionTest.h"
#include "processing/RunContext.h"

namespace trimora::links {

class LinkCheckCall : public PerFileCall {
 public:
  // connectionTest: the test before external links are checked (nullptr:
  // the real one over the network).
  explicit LinkCheckCall(ConnectionTest* connectionTest = nullptr);

  FileOutcome startRun(RunContext& context) override;
  FileOutcome beginRun(RunContext& context) override;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& context) override;
  void afterLastRow(RunContext& context) override;
  bool concurrent() const override { return true; }
  // A page's check writes nothing: a long one may begin ahead of its turn.
  bool writesInTurn() const override { return true; }

  // What the last run checked (nothing before the first run).
  CheckLinksModule::Counters counters() const;
  // The files the site list of the current web folder holds.
  std::size_t siteFileCount() const { return siteFiles_; }

  // The user asked not to see the broken-links advice again.
  void setDontShowBrokenLinksMsg(bool dont) { dontShowBrokenLinksMsg_ = dont; }
  // For tests: the deadline of one HTTP request and of each request of the
  // connection test (by default DirectConnect decides: 30 s on, 60 s off).
  void setRequestTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  void setConnectionTimeout(std::chrono::milliseconds timeout) { connectionTimeout_ = timeout; }
  // For tests: how host names are resolved when it is decided whether a
  // link stays on this computer or a private network.
  void setResolver(HostResolver resolve) { resolve_ = std::move(resolve); }

 private:
  // Done unless both sites' names cannot be resolved (Failed, after the
  // message) or the run is stopped. Made before the first request beyond
  // this computer and the private networks (OutsideGate), never when every
  // external link of the run stays at home. After a failure the check goes
  // on with the links that stay at home, and its last rows say how many
  // links beyond were not asked.
  FileOutcome testConnection(RunContext& context);
  // A module for the run's current web folder, its files listed; a folder
  // of it that cannot be read is told through dialogs.
  void moduleForWebFolder(RunContext& context, Dialogs& dialogs);
  // A module not in use for the run's current web folder (pages checked
  // side by side each take one), and its return.
  CheckLinksModule& takeModule(RunContext& run, Dialogs& dialogs);
  void giveBack(CheckLinksModule& module);

  ConnectionTest* connectionTest_;
  std::unique_ptr<ConnectionTest> ownConnectionTest_;
  mutable std::mutex mutex_;  // the modules, while pages are checked side by side
  // The modules of the current web folder: the first lists the site's
  // files, the others share its list and verdicts.
  std::vector<std::unique_ptr<CheckLinksModule>> modules_;
  std::vector<CheckLinksModule*> idle_;
  std::string moduleFor_;  // the canonical web folder the modules resolve links in
  std::size_t siteFiles_ = 0;
  CheckLinksModule::Counters counted_;  // of the pages whose modules came back
  std::shared_ptr<OutsideGate> outsideGate_;  // the run's, when external links are checked
  HostResolver resolve_ = systemResolver();
  bool dontShowBrokenLinksMsg_ = false;
  std::optional<std::chrono::milliseconds> timeout_, connectionTimeout_;
};

}  // namespace trimora::links
