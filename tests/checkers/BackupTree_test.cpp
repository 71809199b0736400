// The backup tree a File Size run mirrors before its files, and the
// reference copies it keeps there, through the real run: what goes wrong
// in the mirroring is named once and leaves that branch of the backup
// unmirrored, never the run, whose every page is still handled; a page is
// left alone only once a run has handled it as it is now, wherever the
// run began.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

// The rows of a run, as label and result.
std::vector<std::string> rowsOf(const testing::WholeRunResult& r) {
  std::vector<std::string> out;
  for (const auto& row : r.rows) out.push_back(row.cells.at(0) + " | " + row.cells.at(1));
  return out;
}

// A File Size run whose completed page could not be written renews no
// reference copy: the next File Size run, the obstacle gone, handles the
// page again and writes it.
TEST(BackupTree, APageThatCouldNotBeWrittenIsHandledAgain) {
  const std::pair<RunFunction, long long> runs[] = {{RunFunction::Optimize, 1},
                                                    {RunFunction::Optimize, 8},
                                                    {RunFunction::CheckTags, 1},
                                                    {RunFunction::CheckTags, 8}};
  for (const auto& [function, workers] : runs) {
    SCOPED_TRACE(std::string(function == RunFunction::Optimize ? "optimize" : "check tags") +
                 ", workers " + std::to_string(workers));
    testing::Site site;
    site.file("Sites/Shop/a.html", "<html><body><p>a   page</p><img src=\"x.png\"></body></html>\n");
    Settings s = testing::runSettings();
    s.set("WorkerThreads", workers);
    s.setRadio("FileSize");
    s.set("AddMissingAltAttributes", true);
    s.set("AddAltAttributesToOpt", true);
    RunInput input = testing::webFolderRun(site, function);
    input.smartHandlingOn = true;
    platform::makeDirectories(site.output + "Shop/a.html/in-the-way");
    const auto first = testing::runWhole(site, s, input, nullptr, false);
    EXPECT_EQ(first.failedItems, 1) << ::testing::PrintToString(rowsOf(first));
    std::filesystem::remove_all(site.output + "Shop/a.html");
    const auto second = testing::runWhole(site, s, input, nullptr, false);
    ASSERT_EQ(second.duplicate.count("Shop/a.html"), 1u) << ::testing::PrintToString(rowsOf(second));
    EXPECT_NE(second.duplicate.at("Shop/a.html").find("alt=\"\""), std::string::npos);
    // Once written, it is left alone.
    const auto third = testing::runWhole(site, s, input, nullptr, false);
    for (const auto& row : rowsOf(third)) EXPECT_EQ(row.find("a.html"), std::string::npos) << row;
  }
}

// A run that begins in a folder two levels down, and a page dropped from
// four levels down, keep and use their reference copies: the second run,
// with nothing changed, handles nothing.
TEST(BackupTree, ARunThatBeginsDeepInTheWebFolderKeepsItsCopies) {
  for (const RunFunction function : {RunFunction::Optimize, RunFunction::CheckTags}) {
    testing::Site site;
    site.file("Sites/Shop/a/b/p.html", "<html><body><p>a   page</p><img src=\"x.png\"></body></html>\n");
    site.file("Sites/Shop/a/b/c/q.html", "<html><body><p>a   page</p><img src=\"x.png\"></body></html>\n");
    const std::string dropped =
        site.file("Sites/Shop/a/b/c/d/r.html", "<html><body><p>a   page</p><img src=\"x.png\"></body></html>\n");
    Settings s = testing::runSettings();
    s.setRadio("FileSize");
    s.set("AddMissingAltAttributes", true);
    RunInput folder = testing::webFolderRun(site, function);
    folder.smartHandlingOn = true;
    folder.scope = RunScope::Folder;
    folder.chosenFolder = site.web + "a/b/";
    folder.doRecursive = true;
    RunInput drop = folder;
    drop.draggingItems = true;
    drop.droppedFiles = {dropped};
    const struct {
      const char* name;
      RunInput input;
      std::vector<const char*> copies;
    } cases[] = {
        {"a folder two levels down", folder, {"a/b/p.html", "a/b/c/q.html", "a/b/c/d/r.html"}},
        {"a page dropped from four levels down", drop, {"a/b/c/d/r.html"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (function == RunFunction::Optimize ? ", optimize" : ", check tags"));
      std::filesystem::remove_all(site.prefs + "Trimora Backup");
      const auto first = testing::runWhole(site, s, c.input);
      EXPECT_EQ(first.rows.size(), c.copies.size()) << ::testing::PrintToString(rowsOf(first));
      for (const char* copy : c.copies)
        EXPECT_TRUE(platform::isRegularFile(site.prefs + "Trimora Backup/Shop/" + copy)) << copy;
      const auto second = testing::runWhole(site, s, c.input, nullptr, false);
      for (const auto& row : rowsOf(second)) EXPECT_EQ(row.find(".html"), std::string::npos) << row;
    }
  }
}

}  // namespace
}  // namespace trimora
