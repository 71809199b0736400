#pragma once
// Shared helpers of the link checker tests.

#include <mutex>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "settings/Settings.h"

namespace trimora::links::testing {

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

}  // namespace trimora::links::testing
