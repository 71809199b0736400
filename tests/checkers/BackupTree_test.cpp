// The backup tree a File Size run mirrors before its files, through the
// real run: what goes wrong there is named once and leaves that branch of
// the backup unmirrored, never the run, whose every page is still handled.

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>

#include "checkers/WholeRun.h"
#include "platform/FolderListing.h"

namespace trimora {
namespace {

constexpr std::string_view kMeasuring = "Measuring the size of your web pages and images";

struct BackupSite {
  testing::Site site;
  Settings settings = testing::runSettings();
  RunInput input = testing::webFolderRun(site, RunFunction::Optimize);
  BackupSite() {
    for (const char* f : {"a.html", "b/b.html", "c/c.html"})
      site.file("Sites/Shop/" + std::string(f), "<p>a   page</p>\n");
    settings.setRadio("FileSize");
    input.smartHandlingOn = true;
  }
};

// The run's rows and the messages it showed.
struct Seen {
  std::vector<std::string> labels, messages;
  RunEndReport::Ending ending{};
};

// An observer that knows when the run mirrors the backup tree: from its
// status until the bar moves on.
struct PhaseRecorder : testing::Recorder {
  std::atomic<bool> measuring = false;
  void status(std::string_view t) override {
    if (t == kMeasuring) measuring = true;
    Recorder::status(t);
  }
  void progress(long value, long) override {
    if (value == 1) measuring = false;
  }
};

Seen run(BackupSite& s, PhaseRecorder& observer) {
  ScriptedDialogs dialogs;
  OptimizeCall optimize;
  trimora::Run run(s.settings, s.input, observer, dialogs, {&optimize, nullptr, nullptr});
  run.run({});
  Seen seen;
  for (const auto& row : observer.rows) seen.labels.push_back(row.cells.at(0));
  for (const auto& shown : dialogs.shown()) seen.messages.push_back(shown.message);
  seen.ending = observer.report.ending;
  return seen;
}

const std::vector<std::string> kEveryPage = {"Shop/a.html", "Shop/b/b.html", "Shop/c/c.html"};

TEST(BackupTree, ABackupThatCannotBeMadeIsNamedAndEveryPageHandled) {
  BackupSite s;
  s.site.file("config/Trimora/Trimora Backup", "a file where the backup belongs");
  PhaseRecorder observer;
  const Seen seen = run(s, observer);
  EXPECT_EQ(seen.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(seen.messages,
            std::vector<std::string>{"An error of type 20 occurred while duplicating your web folder."});
  EXPECT_EQ(seen.labels, kEveryPage);
}

TEST(BackupTree, AnUnexpectedErrorEndsOnlyItsFoldersBranch) {
  BackupSite s;
  PhaseRecorder observer;
  struct Unset {
    ~Unset() { platform::setListingFault({}); }
  } unset;
  // Reading the folder b to mirror it fails in a way nothing foresaw.
  const std::string b = s.site.web + "b/";
  platform::setListingFault([&](const std::string& path) -> int {
    if (observer.measuring && path == b) throw std::bad_alloc();
    return 0;
  });
  const Seen seen = run(s, observer);
  EXPECT_EQ(seen.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(seen.messages, std::vector<std::string>{"An unexpected error type P7 occurred."});
  EXPECT_EQ(seen.labels, kEveryPage);
  // The folders after b are mirrored all the same.
  EXPECT_TRUE(platform::isDirectory(s.site.prefs + "Trimora Backup/Shop/c"));
}

}  // namespace
}  // namespace trimora
