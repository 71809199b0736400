#pragma once
// A web folder "site" and an output folder in a private temporary folder,
// a recording observer, and a call that runs one page through the
// optimizer and reads back what it wrote.

#include <string>
#include <string_view>
#include <vector>

#include "app/RunObserver.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "rerozovar/OptimizeModule.h"
#include "settings/Settings.h"

namespace trimora::testing {

struct Recorder : RunObserver {
  std::vector<std::string> statuses;
  std::vector<LogListRow> rows;
  std::vector<bool> wheel;  // the busy wheel shown / hidden, in order
  void status(std::string_view t) override { statuses.emplace_back(t); }
  void progressWheel(bool shown) override { wheel.push_back(shown); }
  void logRow(const LogListRow& r) override { rows.push_back(r); }
  bool sawStatus(std::string_view t) const {
    for (const auto& s : statuses)
      if (s == t) return true;
    return false;
  }
};

struct Site {
  platform::TempFolder tmp;
  std::string web;  // ".../site/"
  std::string out;  // ".../Rerozovar Output/"
  Settings settings;  // every option off unless a test turns it on
  Recorder observer;
  RunPlaces places;  // as the run works them out
  OptimizeRun run;

  Site() {
    web = tmp.path() + "site/";
    out = tmp.path() + "Rerozovar Output/";
    platform::makeDirectories(web);
    platform::makeDirectories(out + "site");
    places.webFolderPath = web;
    places.webFolderName = "site";
    places.canonicalWebFolder = platform::canonicalPath(web) + "/";
    places.outputPath = out;
    places.duplicatePath = out + "site/";
    run.places = &places;
  }

  void put(const std::string& rel, std::string_view data) {
    const std::string path = web + rel;
    platform::makeDirectories(platform::parentPath(path));
    platform::writeFileAtomic(path, data);
  }

  // Runs rel (already in the web folder, or written from data) through the
  // pipeline; returns the output file's bytes ("<missing>" when none).
  std::string optimize(const std::string& rel, std::string_view data) {
    put(rel, data);
    return optimizeExisting(rel);
  }
  std::string optimizeExisting(const std::string& rel, bool readContent = true) {
    std::string content;
    if (readContent) platform::readFile(web + rel, content);
    OptimizeModule::OptimizeFile(settings, observer, run, web + rel, content, rel);
    return output(rel);
  }
  std::string output(const std::string& rel) const {
    std::string data;
    if (!platform::readFile(out + "site/" + rel, data)) return "<missing>";
    return data;
  }
  const LogListRow& lastRow() const {
    static const LogListRow none;
    return observer.rows.empty() ? none : observer.rows.back();
  }
  std::vector<std::string> lastCells() const { return lastRow().cells; }
};

}  // namespace trimora::testing
