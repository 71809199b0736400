#pragma once
// Shared helpers of the link checker tests.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "checkers/links/CheckLinksModule.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

namespace trimora::links::testing {

// A call that does not come back until it is let go, as a resolver whose
// name server never answers. Copies share the one latch.
struct Hang {
  struct Latch {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
  };
  std::shared_ptr<Latch> latch = std::make_shared<Latch>();
  void wait() const {
    std::unique_lock lock(latch->m);
    latch->entered = true;
    latch->cv.notify_all();
    latch->cv.wait(lock, [&] { return latch->released; });
  }
  void waitEntered() const {
    std::unique_lock lock(latch->m);
    latch->cv.wait(lock, [&] { return latch->entered; });
  }
  void release() const {
    std::lock_guard lock(latch->m);
    latch->released = true;
    latch->cv.notify_all();
  }
  // A resolver that hangs for the name intranet.lan (an address of the
  // home network, once let go) and gives every other name a public one.
  std::function<std::vector<std::string>(const std::string&)> resolver() const {
    return [hang = *this](const std::string& host) {
      if (host != "intranet.lan") return std::vector<std::string>{"203.0.113.9"};
      hang.wait();
      return std::vector<std::string>{"10.0.0.9"};
    };
  }
};

// The settings the link checker reads, at their usual values.
inline Settings linkSettings() {
  Settings s;
  s.set("LinkCheckingCase", true);
  s.set("DirectConnect", true);
  s.set("ExternalLinkChecking", false);
  s.set("DecodeHexPairs", false);
  s.set("RemoveMacromediaComments", false);
  s.set("NestedFolders", true);
  s.set("CaseSensitive", true);
  s.set("ApplyOnlyToOptimizing", false);
  s.set("ShowFilePaths", false);
  s.set("ExcludedFolders", std::string());
  return s;
}

struct RecordingObserver : RunObserver {
  std::mutex m;
  std::vector<std::string> statuses;
  std::vector<LogListRow> rows;
  std::vector<bool> wheel;
  void progressWheel(bool shown) override {
    std::lock_guard l(m);
    wheel.push_back(shown);
  }
  void status(std::string_view t) override {
    std::lock_guard l(m);
    statuses.emplace_back(t);
  }
  void logRow(const LogListRow& r) override {
    std::lock_guard l(m);
    rows.push_back(r);
  }
  std::vector<std::string> reportCells() {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.cells.at(1));
    return out;
  }
};

// A web folder made on the spot, whose pages are checked each by a module
// of its own that lists the folder's files first.
struct ScratchSite {
  platform::TempFolder temp;
  std::string root = temp.path() + "site";
  ScratchSite() { platform::makeDirectories(root); }
  void file(const std::string& rel, const std::string& text) {
    const std::string path = root + "/" + rel;
    platform::makeDirectories(platform::parentPath(path));
    platform::writeFileAtomic(path, text, platform::Durability::Unsynced);
  }
  // The page at rel, written with text and checked: the report cells of
  // its rows. The result and the counters stay for a look.
  std::vector<std::string> check(const std::string& rel, const std::string& text,
                                 const Settings& settings = linkSettings(), std::stop_token stop = {}) {
    file(rel, text);
    CheckLinksModule module(LinkCheckRunContext{root, "site", Scope::WebFolder, false});
    module.collectAllFiles(root);
    RecordingObserver observer;
    result = module.CheckLinks(root + "/" + rel, text, rel, settings, observer, stop);
    counters = module.takeCounters();
    return observer.reportCells();
  }
  PageResult result;
  CheckLinksModule::Counters counters;
};

}  // namespace trimora::links::testing
