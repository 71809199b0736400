// Names with blanks at their ends, through an optimize run and the
// duplicate-folder jobs: the duplicate bears the names the run writes, and
// no job deletes, replaces or copies a second time what the run wrote.

#include <gtest/gtest.h>

#include <map>

#include "duplicate/DupFixture.h"
#include "processing/RunTestSupport.h"

namespace trimora::testing {

namespace {

// A web file and what the duplicate calls it; "" where another item of its
// folder has that name in the duplicate.
struct Item {
  const char* web;
  const char* dup;
};
const Item kItems[] = {
    {" page.html ", "page.html"},
    {"b.html ", ""},  // "b.html" keeps its name
    {"b.html", "b.html"},
    {" c.html", "c.html"},  // of two that lose blanks, the first in byte order
    {"c.html ", ""},
    {" docs /index.html", "docs/index.html"},
    {" img/a.html", ""},  // the folder "img" keeps its name
    {" img/sub/a.html", ""},
    {"img/b.html", "img/b.html"},
    {"plain.html", "plain.html"},
};

// Path below the tree's top -> content and modification time, files only.
using Files = std::map<std::string, std::pair<std::string, std::time_t>>;

void collect(const std::string& top, const std::string& rel, Files& out) {
  std::vector<std::string> names;
  if (!platform::listDirectory(top + rel, names)) return;
  for (const std::string& name : names) {
    const std::string path = top + rel + name;
    if (platform::isDirectory(path)) {
      collect(top, rel + name + "/", out);
      continue;
    }
    std::string data;
    (void)platform::readFile(path, data);
    struct stat st;
    out[rel + name] = {data, ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0};
  }
}

std::vector<std::string> namesOf(const Files& files) {
  std::vector<std::string> out;
  for (const auto& [rel, data] : files) out.push_back(rel);
  return out;
}

}  // namespace

class BlankEdgedNames : public DupTree, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DupTree::SetUp();
    platform::removeTree(web);
    setWebFolder("Sites", GetParam());
    folder(web);
    folder(prefs + "Trimora Logs");
    settings = runSettings();
    for (const Item& item : kItems)
      file(web + item.web, "<p>   " + std::string(item.web) + "   </p>\n\n\n");
  }

  std::string dup() const { return output + "shop/"; }

  std::vector<std::string> expectedNames() const {
    std::vector<std::string> out;
    for (const Item& item : kItems)
      if (*item.dup) out.push_back(item.dup);
    std::sort(out.begin(), out.end());
    return out;
  }

  Files dupFiles() const {
    Files f;
    collect(dup(), "", f);
    return f;
  }

  void optimizeRun() {
    RunInput in;
    in.function = RunFunction::Optimize;
    in.scope = RunScope::WebFolder;
    in.webFolderPath = web;
    in.webFolders = {{"shop", web}};
    in.outputPath = output;
    in.dataFolder = prefs;
    in.logPath = prefs + "Trimora Logs/";
    in.clock = [] { return std::time_t(1700000000); };
    OptimizeCall optimize;
    ScriptedDialogs dialogs;
    rows.reset();
    trimora::Run run(settings, in, rows, dialogs, {&optimize, &optimize, &optimize});
    run.run();
  }

  // The job's lines about items, without header and closing blocks.
  std::vector<std::string> itemLines() const {
    std::vector<std::string> out;
    for (const std::string& line : observer->lines())
      for (const char* start : {"Could not", "Deleted", "Added", "Replaced", "Created", "Renamed",
                                "File to be"})
        if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
  }

  Recorder rows;
};

TEST_P(BlankEdgedNames, TheJobsKeepWhatTheRunWrote) {
  const std::string shown = "Sites/" + std::string(GetParam()) + "/";
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  EXPECT_EQ(namesOf(dupFiles()), expectedNames());
  Files backup;
  collect(prefs + "Trimora Backup/shop/", "", backup);
  EXPECT_EQ(namesOf(backup), expectedNames());

  optimizeRun();
  const Files optimized = dupFiles();
  ASSERT_EQ(namesOf(optimized), expectedNames());
  for (const Item& item : kItems) {
    if (!*item.dup) continue;
    EXPECT_NE(optimized.at(item.dup).first, read(web + item.web)) << item.web << " was optimized";
  }
  for (const auto& [label, name] : {std::pair{"b.html ", "b.html"}, std::pair{"c.html ", "c.html"},
                                    std::pair{" img", "img"}})
    EXPECT_EQ(rows.resultOf(std::string(GetParam()) + "/" + label),
              "Not handled: another item has this name in the duplicate web folder (" +
                  std::string(name) + ")");

  // Synchronize finds the duplicate in step: nothing deleted, replaced or
  // copied, and it says which web items it leaves out.
  const DuplicateJobResult sync = runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(sync.itemsDeleted, 0);
  EXPECT_EQ(sync.filesCopied, 0);
  EXPECT_EQ(dupFiles(), optimized);
  const std::string taken = " into the duplicate: another item has this name in the duplicate web folder (Rerozovar Output/shop/";
  EXPECT_EQ(itemLines(), (std::vector<std::string>{
                             "Could not copy " + shown + " img/" + taken + "img/)",
                             "Could not copy " + shown + "b.html " + taken + "b.html)",
                             "Could not copy " + shown + "c.html " + taken + "c.html)",
                         }));

  // Refresh builds it again under the same names, and the run fills it with
  // the same pages.
  ASSERT_EQ(runJob(DuplicateMode::Refresh).outcome, DuplicateOutcome::Finished);
  EXPECT_EQ(namesOf(dupFiles()), expectedNames());
  optimizeRun();
  EXPECT_EQ(dupFiles(), optimized);
  EXPECT_EQ(runJob(DuplicateMode::Synchronize).itemsDeleted, 0);
  EXPECT_EQ(dupFiles(), optimized);
}

INSTANTIATE_TEST_SUITE_P(WebFolderName, BlankEdgedNames, ::testing::Values("shop", " shop "),
                         [](const auto& info) {
                           return std::string(*info.param == ' ' ? "Blanks" : "Plain");
                         });

}  // namespace trimora::testing
