#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>

#include "duplicate/DupFixture.h"
#include "duplicate/EventLog.h"
#include "platform/Folders.h"
#include "support/FileModesHold.h"
#include "support/ListingFaults.h"

namespace trimora::testing {

namespace {
const std::string kHyphens(68, '-');
}

using Duplicate = DupTree;

TEST_F(Duplicate, BuildsTheDuplicateAndTheBackupCopy) {
  setWebFolder("Sites", "Shop");
  settings.set("FileExtensions", std::vector<std::string>{".html", ".gif"});
  file(web + "index.html", "<p>home</p>");
  file(web + "img/logo.gif", "GIF89a");
  file(web + "notes.txt", "notes");
  const DuplicateJobResult r = runJob(DuplicateMode::Duplicate);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
  EXPECT_TRUE(r.dupReady);
  EXPECT_TRUE(r.freshDuplicate);
  EXPECT_EQ(observer->log, "");  // this job writes no event log
  const std::string backup = prefs + "Trimora Backup/";
  EXPECT_TRUE(exists(backup + "Shop/index.html"));
  EXPECT_TRUE(exists(backup + "Shop/img/logo.gif"));
  EXPECT_FALSE(exists(backup + "Shop/notes.txt"));
  for (const char* name : {"index.html", "img/logo.gif", "notes.txt"}) {
    EXPECT_EQ(read(output + "Shop/" + name), read(web + name)) << name;
    EXPECT_EQ(mtime(output + "Shop/" + name), kOld) << name;  // the copy keeps its date
  }
  EXPECT_NE(std::find(observer->statuses.begin(), observer->statuses.end(),
                      "Duplicating your entire web folder - please wait"),
            observer->statuses.end());
  EXPECT_EQ(observer->statuses.back(), "Finished");
}

// The "n of N" display: the total of each walk at its start, the count now
// and then (not with every item: the job does not wait for the display),
// and nothing left at the end.
TEST_F(Duplicate, TheCountersShowEachWalkAndAreEmptiedAtTheEnd) {
  for (int i = 0; i < 400; ++i) file(web + "d" + std::to_string(i % 4) + "/p" + std::to_string(i) + ".html");
  const long items = 400 + 4;
  for (DuplicateMode mode : {DuplicateMode::Duplicate, DuplicateMode::Refresh, DuplicateMode::Synchronize}) {
    runJob(mode);
    const auto& counted = observer->counted;
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.back(), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_NE(std::find(counted.begin(), counted.end(),
                        std::pair<std::string, std::string>{"0", std::to_string(items)}),
              counted.end());
    EXPECT_LT(counted.size(), 100u) << "every item reported";
    EXPECT_GT(observer->progressCalls, items);
  }
}

TEST_F(Duplicate, ExistingDuplicateIsLeftAlone) {
  file(web + "index.html");
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).filesCopied, 1);
  file(output + "shop/optimized.html", "kept");
  const DuplicateJobResult r = runJob(DuplicateMode::Duplicate);
  EXPECT_EQ(r.filesCopied, 0);
  EXPECT_TRUE(r.dupReady);
  EXPECT_FALSE(r.freshDuplicate);
  EXPECT_EQ(read(output + "shop/optimized.html"), "kept");
}

TEST_F(Duplicate, HiddenFilesAliasesAndOddNamesInTheWebFolder) {
  file(web + " page.html ");
  file(web + ".htaccess");
  const std::string outside = root + "outside/";
  file(outside + "big.html");
  ASSERT_EQ(::symlink(outside.c_str(), (web + "ext").c_str()), 0);
  ASSERT_EQ(::symlink(web.c_str(), (web + "loop").c_str()), 0);
  runJob(DuplicateMode::Duplicate);
  // The source keeps its names; the copy bears the name the processing
  // run writes, without the blanks at its ends.
  EXPECT_TRUE(exists(web + " page.html "));
  EXPECT_TRUE(exists(output + "shop/page.html"));
  EXPECT_FALSE(exists(output + "shop/ page.html "));
  EXPECT_FALSE(exists(output + "shop/.htaccess"));
  EXPECT_FALSE(exists(output + "shop/ext"));
  EXPECT_FALSE(exists(output + "shop/loop"));
  copyHidden = true;
  runJob(DuplicateMode::Refresh);
  EXPECT_TRUE(exists(output + "shop/.htaccess"));
}

TEST_F(Duplicate, StoppedDuplicationIsCompletedByTheNextJob) {
  for (int i = 0; i < 20; ++i) file(web + "page" + std::to_string(i) + ".html");
  stopOnStatus = "Duplicating your entire web folder - please wait";
  stopAfterProgress = 6;
  DuplicateJobResult r = runJob(DuplicateMode::Duplicate);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Aborted);
  EXPECT_EQ(observer->statuses.back(), "Aborted");
  EXPECT_TRUE(r.dupReady);
  EXPECT_FALSE(r.freshDuplicate);
  EXPECT_GT(r.filesCopied, 0);
  EXPECT_LT(r.filesCopied, 20);
  noStop();
  r = runJob(DuplicateMode::Duplicate);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
  EXPECT_TRUE(r.freshDuplicate);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(exists(output + "shop/page" + std::to_string(i) + ".html")) << i;
  EXPECT_EQ(runJob(DuplicateMode::Duplicate).filesCopied, 0);  // now complete
}

TEST_F(Duplicate, RefreshRebuildsWithItsLog) {
  settings.set("CapDupWebFolderName", true);
  file(web + "index.html", "source");
  runJob(DuplicateMode::Duplicate);
  file(output + "SHOP/index.html", "optimized");
  file(output + "SHOP/stale.html");
  const DuplicateJobResult r = runJob(DuplicateMode::Refresh);
  const auto lines = observer->lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("REFRESH DUPLICATE WEB FOLDER LOG  ", 0), 0u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"", "Deleted the old duplicate web folder.",
                                      "Created a new duplicate web folder in the Rerozovar Output folder.",
                                      "Removed all resource forks from the duplicate files.", " ",
                                      kHyphens}));
  EXPECT_EQ(read(output + "SHOP/index.html"), "source");
  EXPECT_FALSE(exists(output + "SHOP/stale.html"));
  EXPECT_FALSE(r.dupReady);
  EXPECT_FALSE(r.restoreSmartMode);
}

TEST_F(Duplicate, StoppedRefreshSaysSo) {
  for (int i = 0; i < 10; ++i) file(web + "p" + std::to_string(i) + ".html");
  runJob(DuplicateMode::Duplicate);
  stopOnStatus = "Duplicating your original web folder";
  stopAfterProgress = 3;
  runJob(DuplicateMode::Refresh);
  const auto lines = observer->lines();
  const std::vector<std::string> tail(lines.end() - 6, lines.end() - 1);
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Deleted the old duplicate web folder.",
                      "The new duplicate web folder in the Rerozovar Output folder is incomplete.",
                      " ", "Aborted by user.", " "}));
  EXPECT_EQ(lines.back(), kHyphens);
  noStop();
  runJob(DuplicateMode::Duplicate);  // completes what the stop left out
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(exists(output + "shop/p" + std::to_string(i) + ".html"));
}

// A refresh ended while it deletes the old duplicate, by a stop or by the
// program being killed: the next duplicate job (as at start-up) finishes it.
TEST_F(Duplicate, RefreshEndedWhileDeletingIsFinishedByTheNextJob) {
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "stopped");
    ASSERT_TRUE(platform::removeTree(output + "shop"));
    for (int i = 0; i < 10; ++i) file(web + "p" + std::to_string(i) + ".html", "source");
    runJob(DuplicateMode::Duplicate);
    for (int i = 0; i < 10; ++i) file(output + "shop/p" + std::to_string(i) + ".html", "optimized");
    file(output + "shop/stale.html");
    stopOnStatus = "Deleting your duplicate web folder";
    if (kill) {
      ASSERT_TRUE(runKilled(DuplicateMode::Refresh, 4));
    } else {
      stopAfterProgress = 4;
      runJob(DuplicateMode::Refresh);
    }
    noStop();
    std::vector<std::string> left;
    ASSERT_TRUE(platform::listDirectory(output + "shop", left));
    ASSERT_LT(left.size(), 11u);  // the deletion had begun
    EXPECT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read(output + "shop/p" + std::to_string(i) + ".html"), "source") << i;
    EXPECT_FALSE(exists(output + "shop/stale.html"));
    EXPECT_FALSE(exists(output + ".Trimora incomplete - shop"));
  }
}

// A refresh that could not delete all of the old duplicate leaves it
// incomplete, not half-deleted: what is made in it since (an optimize run's
// copies) stays, and later jobs only complete it, also while the part that
// resisted still cannot be read.
TEST_F(Duplicate, ARefreshThatCouldNotDeleteKeepsWhatIsMadeSince) {
  for (int i = 0; i < 4; ++i) file(web + "p" + std::to_string(i) + ".html", "source");
  file(web + "locked/a.html", "source");
  runJob(DuplicateMode::Duplicate);
  ListingFaults faults;
  faults.fail(output + "shop/locked/");  // another user's folder, say
  runJob(DuplicateMode::Refresh);
  const auto lines = observer->lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Could not delete the old duplicate web folder."),
            lines.end())
      << observer->log;
  EXPECT_FALSE(exists(output + "shop/p1.html"));
  file(output + "shop/p0.html", "optimized");  // a run since
  file(output + "shop/locked/a.html", "optimized");

  ScriptedDialogs dialogs;
  for (const bool readable : {false, true}) {
    SCOPED_TRACE(readable ? "readable again" : "still unreadable");
    if (readable) faults.clear();
    runJob(DuplicateMode::Duplicate, paths(), dialogs);  // as at start-up
    EXPECT_EQ(read(output + "shop/p0.html"), "optimized");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(read(output + "shop/p" + std::to_string(i) + ".html"), "source") << i;
    EXPECT_EQ(read(output + "shop/locked/a.html"), "optimized");
    EXPECT_EQ(exists(output + ".Trimora incomplete - shop"), !readable);
  }
  ASSERT_EQ(dialogs.count(), 1u);  // the folder that could not be read, once
  EXPECT_EQ(dialogs.shown()[0].explanation, "Rerozovar Output/shop/locked/");
  EXPECT_EQ(runJob(DuplicateMode::Duplicate).filesCopied, 0);
}

// A duplicate built again beside the backup copy of an earlier one: the
// backup follows the web folder's tree as the duplicate does, and a
// reference copy that is there keeps the size the file had when it was
// last handled.
TEST_F(Duplicate, BackupCopyIsBroughtInStep) {
  file(web + "index.html", "new");
  file(web + "img/logo.gif", "GIF89a");
  file(web + "page.html", "page");
  const std::string backup = prefs + "Trimora Backup/shop/";
  file(backup + "index.html", "older");
  file(backup + "gone.html");                  // deleted from the web folder since
  file(backup + "img", "was a file");          // now a folder
  file(backup + "page.html/inner.html");       // was a folder, now a file
  ScriptedDialogs dialogs;
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  EXPECT_EQ(dialogs.count(), 0u);
  EXPECT_EQ(read(backup + "index.html"), "older");
  EXPECT_EQ(read(backup + "img/logo.gif"), "GIF89a");
  EXPECT_EQ(read(backup + "page.html"), "page");
  EXPECT_FALSE(exists(backup + "gone.html"));
}

// Copies that fail (here: larger than the file-size limit) are named in one
// alert, the copy in the duplicate and the reference copy in the backup;
// the files after them still arrive. The duplicate stays incomplete, and
// the next job (the next start-up) tries again without alerting the same
// failures again; a new one is alerted alone.
TEST_F(Duplicate, FailedCopiesAreNamedInTheAlert) {
  file(web + "big.html", std::string(8192, 'x'));
  file(web + "small.html");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = before;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  ScriptedDialogs dialogs;
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  const std::string text =
      "An error of type " + std::to_string(EFBIG) + " occurred while duplicating your web folder.";
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, text);
  EXPECT_EQ(dialogs.shown()[0].explanation,
            "Rerozovar Output/shop/big.html\nTrimora Backup/shop/big.html");
  EXPECT_EQ(observer->entryLines(),
            std::vector<std::string>{
                "Could not copy Sites/shop/big.html into the duplicate: File too large"});
  EXPECT_TRUE(exists(output + "shop/small.html"));
  EXPECT_TRUE(exists(prefs + "Trimora Backup/shop/small.html"));
  EXPECT_TRUE(exists(output + ".Trimora incomplete - shop"));

  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  EXPECT_EQ(dialogs.count(), 1u) << "the same failures are not alerted again";
  EXPECT_EQ(observer->log, "");
  EXPECT_TRUE(exists(output + ".Trimora incomplete - shop"));
  ::setrlimit(RLIMIT_FSIZE, &before);
  file(web + "bigger.html", std::string(8192, 'y'));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[1].explanation,
            "Rerozovar Output/shop/bigger.html\nTrimora Backup/shop/bigger.html");

  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldHandler);
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  EXPECT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(read(output + "shop/big.html"), std::string(8192, 'x'));
  EXPECT_EQ(read(output + "shop/bigger.html"), std::string(8192, 'y'));
  EXPECT_FALSE(exists(output + ".Trimora incomplete - shop"));
}

// An item of the web folder that cannot be read (another user's file or
// folder) is named once, by its place in the web folder; what comes after
// it still arrives, and the duplicate is complete without it, so the next
// job (every start-up) does nothing and says nothing.
TEST_F(Duplicate, AnUnreadableItemIsNamedOnceAndTheRestArrives) {
  struct Case {
    const char* item;  // made unreadable
    const char* shown;
    const char* line;
  } cases[] = {
      {"b.html", "Sites/shop/b.html",
       "Could not copy Sites/shop/b.html into the duplicate: Permission denied"},
      {"b/", "Sites/shop/b/", "Could not read folder Sites/shop/b/: Permission denied"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    ASSERT_TRUE(platform::removeTree(root + "Sites"));
    ASSERT_TRUE(platform::removeTree(output + "shop"));
    ASSERT_TRUE(platform::removeTree(prefs));
    file(web + "a.html", "a");
    file(web + "b.html", "b");
    file(web + "b/x.html", "x");
    file(web + "c.html", "c");
    file(web + "d/e.html", "e");
    FileModesHold asUser;
    ASSERT_EQ(::chmod((web + k.item).c_str(), 0), 0);
    ScriptedDialogs dialogs;
    DuplicateJobResult r = runJob(DuplicateMode::Duplicate, paths(), dialogs);
    ::chmod((web + k.item).c_str(), 0755);
    EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
    EXPECT_FALSE(r.freshDuplicate);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message,
              "An error of type " + std::to_string(EACCES) + " occurred while duplicating your web folder.");
    EXPECT_EQ(dialogs.shown()[0].explanation, k.shown);
    // Under the job's own header, and closed as every event log is.
    const std::vector<std::string> lines = observer->lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("DUPLICATE WEB FOLDER LOG  ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2], k.line);
    EXPECT_EQ(lines[4], dup::EventLog::kSeparator);
    EXPECT_TRUE(r.showEventLog);
    for (const char* name : {"a.html", "c.html", "d/e.html"}) {
      EXPECT_EQ(read(output + "shop/" + name), read(web + name)) << name;
      EXPECT_EQ(read(prefs + "Trimora Backup/shop/" + name), read(web + name)) << name;
    }
    EXPECT_FALSE(exists(output + ".Trimora incomplete - shop"));

    ASSERT_EQ(::chmod((web + k.item).c_str(), 0), 0);
    r = runJob(DuplicateMode::Duplicate, paths(), dialogs);
    ::chmod((web + k.item).c_str(), 0755);
    EXPECT_EQ(r.filesCopied, 0);
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(observer->log, "");
  }
}

// The copy and the backup copy end a folder level that fails in a way no
// file explains, and say so; the levels above go on and the next job
// completes the duplicate. Folders nested too deeply are alerted and left
// out, as no later job could copy them either; what the first job alerted
// about them the next one does not alert again.
TEST_F(Duplicate, AFolderLevelThatFailsIsAlertedAndTheOthersGoOn) {
  const std::string copyText = "An unexpected error type P6 occurred.";
  const std::string backupText = "An unexpected error type P8 occurred.";
  const std::string copyDeep =
      "An unexpected error occurred.\nPlease copy your web folder to the Rerozovar Output "
      "folder.\n(Please note that it could be necessary to click OK several times)";
  const std::string deep =
      "An unexpected error occurred.\n(Please note that it could be necessary to click OK several times)";
  file(web + "a/x.html");
  file(web + "z.html");
  std::string nested = web + "a/";
  for (std::size_t i = 0; i <= platform::kMaxWalkDepth; ++i) nested += "n/";
  file(nested + "far.html");
  {
    // A listing that throws once the copy meets the folder a/ (its count
    // before lists it once).
    auto listed = std::make_shared<int>(0);
    const std::string failing = web + "a/";
    platform::setListingFault([listed, failing](const std::string& path) -> int {
      if (path == failing && ++*listed > 1) throw std::bad_alloc();
      return 0;
    });
    ScriptedDialogs dialogs;
    const DuplicateJobResult r = runJob(DuplicateMode::Duplicate, paths(), dialogs);
    platform::setListingFault({});
    EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
    std::vector<std::string> messages;
    for (const auto& shown : dialogs.shown()) messages.push_back(shown.message);
    // The count meets the folders nested too deeply first.
    EXPECT_EQ(messages, (std::vector<std::string>{deep, copyText, backupText}));
    EXPECT_TRUE(exists(output + "shop/z.html"));
    EXPECT_TRUE(exists(prefs + "Trimora Backup/shop/z.html"));
    EXPECT_FALSE(exists(output + "shop/a/x.html"));
    EXPECT_TRUE(exists(output + ".Trimora incomplete - shop"));
  }
  ScriptedDialogs dialogs;
  const DuplicateJobResult r = runJob(DuplicateMode::Duplicate, paths(), dialogs);
  std::vector<std::string> messages;
  for (const auto& shown : dialogs.shown()) messages.push_back(shown.message);
  EXPECT_EQ(messages, (std::vector<std::string>{copyDeep}));
  EXPECT_TRUE(exists(output + "shop/a/x.html"));
  EXPECT_TRUE(exists(prefs + "Trimora Backup/shop/a/x.html"));
  EXPECT_FALSE(r.freshDuplicate);
  EXPECT_FALSE(exists(output + ".Trimora incomplete - shop"));
  EXPECT_EQ(runJob(DuplicateMode::Duplicate, paths(), dialogs).filesCopied, 0);
  EXPECT_EQ(dialogs.count(), 1u);
}

// The mark of an unfinished copy remembers what did not arrive and what
// was alerted, whatever bytes their names hold; a mark an earlier version
// wrote (names as they are, a backslash among them) still reads.
TEST_F(Duplicate, TheMarkKeepsEveryNameItRemembers) {
  const std::string mark = output + ".Trimora incomplete - shop";
  ASSERT_TRUE(platform::makeDirectories(output + "shop"));
  const std::string refused = "Rerozovar Output/shop/a\\b.html";
  file(mark, "This duplicate web folder was not completed.\n" + refused + "\n");
  // The copy that fails again there is not alerted again; a new one is.
  ASSERT_EQ(::chmod((output + "shop").c_str(), 0555), 0);
  file(web + "a\\b.html");
  file(web + "two\nlines\\n.html");
  FileModesHold asUser;
  ScriptedDialogs dialogs;
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  ::chmod((output + "shop").c_str(), 0755);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].explanation, "Rerozovar Output/shop/two\nlines\\n.html");
  std::string text;
  ASSERT_TRUE(platform::readFile(mark, text));
  EXPECT_EQ(text.rfind("This duplicate web folder was not completed.\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nRerozovar Output/shop/two\\nlines\\\\n.html\n"), std::string::npos) << text;
  ASSERT_EQ(::chmod((output + "shop").c_str(), 0555), 0);
  runJob(DuplicateMode::Duplicate, paths(), dialogs);
  ::chmod((output + "shop").c_str(), 0755);
  EXPECT_EQ(dialogs.count(), 1u) << "read back as it was written";
}

TEST_F(Duplicate, RemoveDeletesOnlyTheRemovedDuplicateAndBackup) {
  file(web + "index.html");
  runJob(DuplicateMode::Duplicate);
  file(output + "old/a/b.html");
  file(output + "keep/c.html");
  file(prefs + "Trimora Backup/old/b.html");
  DuplicateJobPaths p = paths();
  p.delWebFolderName = "old";
  ScriptedDialogs dialogs;
  const DuplicateJobResult r = runJob(DuplicateMode::Remove, p, dialogs);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
  EXPECT_FALSE(exists(output + "old"));
  EXPECT_FALSE(exists(prefs + "Trimora Backup/old"));
  EXPECT_TRUE(exists(output + "keep/c.html"));
  EXPECT_TRUE(exists(output + "shop/index.html"));
  EXPECT_FALSE(r.dupReady);
}

TEST_F(Duplicate, DeletesNeverLeaveTheirFolders) {
  file(web + "index.html");
  runJob(DuplicateMode::Duplicate);
  const std::string outside = root + "outside/";
  file(outside + "precious.html");
  ASSERT_EQ(::symlink(outside.c_str(), (output + "linked").c_str()), 0);
  ScriptedDialogs dialogs;
  for (const char* name : {"", ".", "..", "../Desktop", "shop/..", "a/b"}) {
    DuplicateJobPaths p = paths();
    p.delWebFolderName = name;
    EXPECT_EQ(runJob(DuplicateMode::Remove, p, dialogs).outcome, DuplicateOutcome::Refused) << name;
  }
  DuplicateJobPaths p = paths();
  p.delWebFolderName = "linked";
  runJob(DuplicateMode::Remove, p, dialogs);
  EXPECT_FALSE(exists(output + "linked"));
  EXPECT_TRUE(exists(outside + "precious.html"));
  // A refresh whose web folder has no name must not take the output folder for the duplicate.
  p = paths();
  p.WebFolderName = "";
  EXPECT_EQ(runJob(DuplicateMode::Refresh, p, dialogs).outcome, DuplicateOutcome::Refused);
  EXPECT_TRUE(exists(output + "shop/index.html"));
  // Nor may one folder lie inside the other.
  p = paths();
  p.RerozovarOutputPath = web + "Rerozovar Output/";
  folder(p.RerozovarOutputPath);
  EXPECT_EQ(runJob(DuplicateMode::Duplicate, p, dialogs).outcome, DuplicateOutcome::Refused);
  EXPECT_EQ(observer->log, "");
}

TEST_F(Duplicate, ADuplicateThatIsALinkIsNeverWrittenThrough) {
  file(web + "index.html");
  const std::string outside = root + "outside/";
  file(outside + "precious.html");
  ASSERT_EQ(::symlink(outside.c_str(), (output + "shop").c_str()), 0);
  for (DuplicateMode mode : {DuplicateMode::Synchronize, DuplicateMode::Refresh}) {
    const DuplicateJobResult r = runJob(mode);
    EXPECT_EQ(r.outcome, DuplicateOutcome::Failed);
    EXPECT_FALSE(r.failure.empty());
  }
  EXPECT_TRUE(exists(outside + "precious.html"));
  EXPECT_FALSE(exists(outside + "index.html"));
}

TEST_F(Duplicate, MissingFoldersAreRefusedAndReported) {
  ScriptedDialogs dialogs;
  DuplicateJobPaths p = paths();
  p.thisWebFolderPath = root + "nowhere/";
  const DuplicateJobResult r = runJob(DuplicateMode::Synchronize, p, dialogs);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Refused);
  EXPECT_FALSE(r.failure.empty());
  EXPECT_EQ(observer->log, "");
  EXPECT_EQ(observer->finishedCalls, 1);
}

TEST_F(Duplicate, CopyFailureIsReportedAndLeavesTheDuplicateIncomplete) {
  file(web + "img/logo.gif");
  file(web + "index.html");
  // An interrupted duplicate in which a file stands where the folder img
  // belongs, and a page optimized since.
  file(output + "shop/img", "in the way");
  file(output + "shop/index.html", "optimized");
  file(output + ".Trimora incomplete - shop", "");
  ScriptedDialogs dialogs;
  EXPECT_FALSE(runJob(DuplicateMode::Duplicate, paths(), dialogs).freshDuplicate);
  EXPECT_EQ(dialogs.lastMessage(), "An error of type " + std::to_string(ENOTDIR) +
                                       " occurred while duplicating your web folder.");
  EXPECT_EQ(read(output + "shop/index.html"), "optimized");  // completing never overwrites
  ASSERT_EQ(::unlink((output + "shop/img").c_str()), 0);
  runJob(DuplicateMode::Duplicate, paths(), dialogs);  // still incomplete, so completed now
  EXPECT_TRUE(exists(output + "shop/img/logo.gif"));
  EXPECT_EQ(runJob(DuplicateMode::Duplicate, paths(), dialogs).filesCopied, 0);
}

TEST_F(Duplicate, OnItsOwnThreadTheEndIsAlwaysReported) {
  for (int i = 0; i < 60; ++i) file(web + "d" + std::to_string(i % 10) + "/p" + std::to_string(i) + ".html");
  struct Waiting : RecordingObserver {
    std::condition_variable cv;
    bool done = false;
    void finished() override {
      RecordingObserver::finished();
      std::lock_guard lock(m_);
      done = true;
      cv.notify_all();
    }
  } waiting;
  ScriptedDialogs dialogs;
  DuplicateJob job(DuplicateMode::Duplicate, settings, paths(), waiting, dialogs);
  job.start();
  job.requestStop();
  {
    std::unique_lock lock(waiting.m_);
    ASSERT_TRUE(waiting.cv.wait_for(lock, std::chrono::seconds(20), [&] { return waiting.done; }));
  }
  job.join();
  EXPECT_EQ(waiting.finishedCalls, 1);
  EXPECT_NE(job.result().outcome, DuplicateOutcome::Failed);
  // A job runs once: running it again changes nothing.
  const long copied = job.result().filesCopied;
  EXPECT_EQ(job.run().filesCopied, copied);
  EXPECT_EQ(waiting.finishedCalls, 1);
}

}  // namespace trimora::testing
