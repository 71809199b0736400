#pragma once
// The link checker of one "Check for Broken Links" run. The processing run
// makes one CheckLinksModule per run, fills its site file list once
// (collectAllFiles), and hands it each eligible page with CheckLinks. The
// object keeps what lives for the run (site file list, verdicts of external
// URLs, the HTTP client, counters) and what the current page sets
// (PageName, noHandling, UseMacCode, the folder levels).
//
// For each page: comments that may go are removed, the " href=", " src="
// and ".src=" attributes are walked in three passes and every link is
// tested where a browser goes (from the place the page's base element
// names): local links on disk and by anchor, external http(s) links over
// HTTP (when ExternalLinkChecking is on). At the end of each pass the
// broken links of the pass become log rows, merged and sorted, and so do
// the links whose check failed.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/RunObserver.h"
#include "checkers/links/ExternalLinks.h"
#include "checkers/links/LinkText.h"
#include "checkers/links/LocalLinks.h"
#include "checkers/links/Neighbours.h"
#include "checkers/links/SiteFiles.h"
#include "settings/Settings.h"

namespace trimora::links {

struct BrokenLinkRow {
  LogListRow row;     // cells: the page's label, the report text
  bool bold = false;  // the row names an external link
};

struct PageResult {
  bool checked = false;          // false: the page was excluded or marked as not to be checked
  std::vector<BrokenLinkRow> rows;
  // Links whose check failed: each has a row that says so, and counts as an
  // item the run could not handle.
  std::size_t linksNotHandled = 0;
  bool unexpectedError = false;  // the page's check ended early; the run should stop
  std::string errorMessage;
};

struct LinkCheckRunContext {
  std::string webFolderPath;  // absolute, the folder that links resolve in
  std::string webFolderName;
  Scope scope = Scope::WebFolder;
  bool singleChosenFile = false;  // one chosen file, none dropped: progress is indeterminate
};

class CheckLinksModule {
 public:
  explicit CheckLinksModule(LinkCheckRunContext context);
  ~CheckLinksModule();

  // Lists every file name of the web folder (the caller empties the list
  // first when it wants it fresh).
  SiteFileList::WalkResult collectAllFiles(const std::string& folder, std::stop_token stop = {});
  SiteFileList& AllFiles() { return *allFiles_; }

  // A module that checks pages side by side with this one, on another
  // thread: it shares the site file list (listed already; no module
  // changes it from now on, and its lookups are safe from several
  // threads), the answers of the disk, the anchor targets and the
  // verdicts of external URLs, and has its own HTTP client, counters and
  // page state.
  std::unique_ptr<CheckLinksModule> sibling();

  // Checks one page: pagePath is its absolute path, text its whole content
  // as read, relativePath its path below the web folder ("a/b/p.html").
  // Rows go to observer.logRow as each pass ends and are returned too.
  PageResult CheckLinks(const std::string& pagePath, std::string_view text,
                        std::string_view relativePath, const Settings& settings,
                        RunObserver& observer, std::stop_token stop = {});

  // The deadline of one HTTP request; by default DirectConnect decides
  // (30 s on, 60 s off).
  void setRequestTimeout(std::optional<std::chrono::milliseconds> timeout) { timeout_ = timeout; }
  void setMaxParallelRequests(int n) { maxParallel_ = n; }
  // The test of the outside before the first request beyond this computer
  // and the private networks (shared with the siblings made after); without
  // one every request is made. Once it has failed, only the requests that
  // stay at home are made.
  void setOutsideGate(std::shared_ptr<OutsideGate> gate) { outsideGate_ = std::move(gate); }

  // Page state, as the last CheckLinks call left it.
  const std::string& PageName() const { return pageName_; }
  bool noHandling() const { return noHandling_; }
  bool UseMacCode() const { return useMacCode_; }
  const DirLevels& dirLevels() const { return levels_; }
  // A row named an external link since the flag was last cleared.
  bool badExtLink = false;

  struct Counters {
    std::size_t pagesChecked = 0;
    std::size_t linksChecked = 0;
    std::size_t externalLinks = 0;
    std::size_t requestsSent = 0;
    // Local links not looked up for a %XX escape: ones that "Decode
    // hexadecimal pairs prefixed with %" would take in (it is off), and
    // ones whose escapes it does not decode.
    std::size_t escapedLinks = 0;
    std::size_t undecodedLinks = 0;
    // External links beyond the home network not asked: the test of the
    // outside failed.
    std::size_t unreachableLinks = 0;
    Counters& operator+=(const Counters& o) {
      pagesChecked += o.pagesChecked;
      linksChecked += o.linksChecked;
      externalLinks += o.externalLinks;
      requestsSent += o.requestsSent;
      escapedLinks += o.escapedLinks;
      undecodedLinks += o.undecodedLinks;
      unreachableLinks += o.unreachableLinks;
      return *this;
    }
  };
  // What was counted since the counters were last taken; they start again
  // at 0.
  Counters takeCounters();

 private:
  struct PendingExternal {
    int pass;
    std::string url;   // as requested: blanks written as %20
    std::string shown; // as the status shows it
  };
  struct PageWork;
  // request: the link names characters beyond ASCII (see
  // PageWork::linkBeyondAscii) and is taken as a browser's request.
  // searchAnchor false: its anchor is not looked for. True when what the
  // link leads to is there (its anchor aside).
  bool checkLocal(PageWork& work, int pass, const std::string& link, bool request,
                  bool searchAnchor = true);
  // The link looked for by its file name alone in the site file list;
  // linkPath is its path before any "?" or "#". True when a file bears it.
  bool checkByName(PageWork& work, int pass, const std::string& link, bool request,
                   const std::string& linkPath);
  // What stands at relativePath, for the page at hand: own keeps the answer
  // when it is the page's own.
  const DiskLookup::Found& lookUp(PageWork& work, const std::string& relativePath,
                                  DiskLookup::Found& own);
  // The target is the file at targetPath (relative to the web folder).
  void checkTargetAnchor(PageWork& work, int pass, const std::string& link,
                         const DiskLookup::Found& target, const std::string& targetPath,
                         const std::string& name);
  struct TargetPage;
  std::shared_ptr<const TargetPage> targetPage(const DiskLookup::Found& target);
  std::shared_ptr<const TargetPage> sharedTargetPage(const DiskLookup::Found& target);
  // The shared answer of the disk.
  const DiskLookup::Found& onDisk(const std::string& relativePath, bool ignoreCase);

  LinkCheckRunContext context_;
  // What siblings share: the site's files, the answers of the disk, the
  // anchor targets read so far and the external verdicts.
  struct SharedDisk;
  struct SharedTargets;
  std::shared_ptr<SiteFileList> allFiles_;
  std::shared_ptr<SharedDisk> disk_;
  std::shared_ptr<SharedTargets> targets_;
  HttpProber prober_;
  std::shared_ptr<SharedVerdicts> verdicts_;
  std::shared_ptr<OutsideGate> outsideGate_;
  std::optional<std::chrono::milliseconds> timeout_;
  int maxParallel_ = 8;
  Counters counters_;
  // This module's own copies of the shared anchor targets, while the
  // shared ones keep them: a page of the site is the target of the same
  // pages' links again and again.
  std::unordered_map<std::string, std::shared_ptr<const TargetPage>> targetsSeen_;
  std::size_t targetsRound_ = 0;

  std::string pageName_;
  bool noHandling_ = false;
  bool useMacCode_ = false;
  DirLevels levels_;
};

}  // namespace trimora::links
