/*
 * Drives whole runs over a scratch site and checks what comes out: the calls a recording function
 * got, the rows, statuses and report an observer collected, the dialogs asked, and the logs and
 * folders left on disk. The fixture prepares an Optimize run over the whole web folder; a test
 * then adds files, changes settings or input, queues dialog answers, and only after that starts
 * the run. Observer, dialogs and recorded calls live as long as the test and add up over its runs.
 * A test with several runs therefore resets the observer between them, and clears the calls where
 * earlier ones would blur the result.
 */
#include "processing/Run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "app/ScriptedDialogs.h"
#include "processing/RunLog.h"
#include "processing/RunTestSupport.h"
#include "support/FileModesHold.h"

#include <condition_variable>

namespace trimora {
namespace {

using testing::FakeCall;
using testing::Recorder;
using testing::Site;

// Compares entire entries, so a row that merely has the text somewhere inside it does not count.
bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

struct RunTest : ::testing::Test {
  Site site;
  Recorder observer;
  ScriptedDialogs dialogs;
  FakeCall call;
  Settings settings = testing::runSettings();
  RunInput input;

  void SetUp() override {
    input = testing::webFolderRun(site, RunFunction::Optimize);
  }
  // Both counts must be exactly 1 after the run, which holds for refused and failed runs too. They
  // grow with each run, so a second call in the same test needs observer.reset() first. That reset
  // does not touch call.calls: paths of an earlier run stay in front of the new ones until the
  // test clears them.
  void run(std::stop_token stop = {}) {
    trimora::Run r(settings, input, observer, dialogs, {&call, &call, &call});
    r.run(stop);
    EXPECT_EQ(observer.ended, 1);
    EXPECT_EQ(observer.finishedCount, 1);
  }
  // The default is the log of an Optimize run; tests that switch to CheckTags have to pass
  // "TagCheckerLog".
  std::string historyLog(const char* name = "RerozovarLog") { return Site::read(site.logs + name); }
};

// Four of the nine files must be left out: a leading dot, hyphen or underscore in the file's own
// name, and an extension that is not in the list. The underscore rule is for files only, so
// _notes/x.html is handled although its folder starts with one.
TEST_F(RunTest, OptimizeTheWholeWebFolder) {
  site.file("Sites/Shop/index.html", "<p>hello</p>");
  site.file("Sites/Shop/css/main.css", "body{}");
  site.file("Sites/Shop/img/logo.png", "PNGDATA");
  site.file("Sites/Shop/.htaccess", "x");
  site.file("Sites/Shop/_notes/x.html", "x");
  site.file("Sites/Shop/-old.html", "x");
  site.file("Sites/Shop/_inc.html", "x");
  site.file("Sites/Shop/readme.txt", "x");
  site.file("Sites/Shop/sub/deep/page.htm", "<b>");
  call.savePerFile = 1;
  run();

  // Files and folders of one level are walked as a single sorted list, which puts img/logo.png
  // before index.html. The indexes into call.calls below rely on this order.
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"_notes/x.html", "css/main.css",
                                                       "img/logo.png", "index.html",
                                                       "sub/deep/page.htm"}));
  EXPECT_EQ(call.calls[3].text, "<p>hello</p>");
  EXPECT_TRUE(call.calls[2].file.isImage);
  EXPECT_EQ(call.calls[2].text, "") << "images are not read";
  for (const char* f : {"css", "img", "sub/deep", "_notes"})
    EXPECT_TRUE(platform::isDirectory(site.output + "Shop/" + f)) << f;

  // Five files, 12 + 6 + 7 + 1 + 3 bytes, 5 saved: 17%, figure 26.
  const auto c0 = observer.column(0);
  // Rows 0 to 4 are the files and the summary takes the other five. The share saved is 5 / 29 =
  // 17.2%, shown as 17.
  ASSERT_EQ(c0.size(), 10u);
  EXPECT_EQ(c0[6],
            "Original Total Size (Web Files): 29   Total Bytes Saved & Percentage Saved: ");
  EXPECT_EQ(observer.column(1)[6], "5");
  EXPECT_EQ(observer.column(2)[6], "17");
  EXPECT_EQ(c0[8], "Average load and display time of your site is 26% faster");
  EXPECT_TRUE(std::find(observer.bold.begin(), observer.bold.end(),
                        std::pair<std::size_t, int>{8, 0}) != observer.bold.end());
  EXPECT_TRUE(observer.report.offerPngAdvice);

  const std::string log = historyLog();
  EXPECT_EQ(log.rfind(RunLog::header(1700000000) + "\n", 0), 0u) << log;
  EXPECT_NE(log.find("\n\n_notes/x.html"), std::string::npos);
  EXPECT_NE(log.find("\n" + std::string(75, '-') + "\n \n"), std::string::npos);
  // Two line ends come before the first row, one follows each of the ten rows, and two belong to
  // the line of dashes and the line holding a single space: 14 in all.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 + 10 + 2);
  // The current log: the same lines, keyed by the web folder's path.
  ASSERT_FALSE(observer.currentLogs.empty());
  EXPECT_EQ(std::get<0>(observer.currentLogs.back()), site.web);
  EXPECT_EQ(std::get<1>(observer.currentLogs.back()), 0);
  const std::string current = observer.lastCurrentLog();
  // The ten rows are joined by nine line ends with none after the last, and the header and closing
  // dashes of the history log are absent.
  EXPECT_EQ(std::count(current.begin(), current.end(), '\n'), 9);
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(observer.report.hint,
            "Select the line in the Log that refers to the file you want to view.");
  EXPECT_EQ(observer.report.viewCodeCaption, "&View Code");
  EXPECT_EQ(observer.statuses.back(), "Finished");

  // A second run appends a second block.
  observer.reset();
  // The history log must now hold 2 * 14 = 28 line ends, which shows that the first block was not
  // overwritten. FakeCall::beginRun sets its saved bytes back to 0, so the second summary does not
  // carry over the 5 of the first.
  run();
  const std::string twice = historyLog();
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 2 * 14);
}

TEST_F(RunTest, AFileIsReadUnlessItsLastExtensionMakesItAnImage) {
  // Image extensions inside a name do not make an image: the file is read
  // and handed on with its text, for the optimizer and the checkers alike.
  site.file("Sites/Shop/js/jquery.pngFix.js", "var fix = 1;");
  site.file("Sites/Shop/photo.jpg.htm", "<p>photo</p>");
  // The list of extensions only has ".png", so this name also checks that upper case neither drops
  // the file nor stops it from being an image.
  site.file("Sites/Shop/logo.PNG", "PNGDATA");
  for (RunFunction f : {RunFunction::Optimize, RunFunction::CheckTags}) {
    call.calls.clear();
    input.function = f;
    observer.reset();
    run();
    const bool optimizing = f == RunFunction::Optimize;  // the checkers are handed no images
    // With the image left out for the checkers, the list shrinks from three files to two. The
    // checks on the text therefore use front() and back(), which are the same pages in both
    // passes, and index 1 is looked at only when optimizing.
    ASSERT_EQ(call.relPaths(), optimizing ? (std::vector<std::string>{"js/jquery.pngFix.js",
                                                                      "logo.PNG", "photo.jpg.htm"})
                                          : (std::vector<std::string>{"js/jquery.pngFix.js",
                                                                      "photo.jpg.htm"}));
    EXPECT_EQ(call.calls.front().text, "var fix = 1;");
    EXPECT_FALSE(call.calls.front().file.isImage);
    EXPECT_EQ(call.calls.back().text, "<p>photo</p>");
    EXPECT_FALSE(call.calls.back().file.isImage);
    if (optimizing) {
      EXPECT_TRUE(call.calls[1].file.isImage);
    }
  }
}

TEST_F(RunTest, StoppedRunSaysSoInTheLogs) {
  for (const char* f : {"a.html", "b.html", "c.html", "d.html"}) site.file("Sites/Shop/" + std::string(f));
  std::stop_source stop;
  input.function = RunFunction::CheckTags;
  // FakeCall records a call before it invokes onCall, so n is 2 while b.html is being handled.
  // That file still finishes and keeps its row; c.html is the first one not begun.
  call.onCall = [&](std::size_t n, RunContext&) {
    if (n == 2) stop.request_stop();
    return FileOutcome::Done;
  };
  run(stop.get_token());
  EXPECT_EQ(call.calls.size(), 2u);
  const auto c0 = observer.column(0);
  ASSERT_EQ(c0.size(), 3u);
  EXPECT_EQ(c0.back(), "- Aborted by user -");
  EXPECT_FALSE(contains(observer.column(1), "No problems were found."));
  const std::string log = historyLog("TagCheckerLog");
  // The closing line of this log has 53 dashes where the Optimize log has 75. The names are
  // equally long, so no padding appears before the tab.
  EXPECT_NE(log.find("a.html\t2 unbalanced tags\nb.html\t2 unbalanced tags\n- Aborted by user -\n" +
                     std::string(53, '-')),
            std::string::npos)
      << log;
  EXPECT_TRUE(observer.report.stoppedByUser);
  EXPECT_EQ(observer.statuses.back(), "Aborted");
  // The abort row goes into the history log but is kept out of the current log, which ends with
  // the last file row.
  EXPECT_EQ(observer.lastCurrentLog(), "a.html\t2 unbalanced tags\nb.html\t2 unbalanced tags");
}

TEST_F(RunTest, StopBeforeAnyFileNeverClaimsNoProblems) {
  site.file("Sites/Shop/a.html");
  std::stop_source stop;
  stop.request_stop();
  input.function = RunFunction::CheckTags;
  run(stop.get_token());
  EXPECT_TRUE(call.calls.empty());
  // As the only row, the abort text comes without the closing " -" it has after file rows. An
  // untouched site must not be reported as free of problems either, hence the check that the
  // second cell is empty.
  EXPECT_EQ(observer.column(0), std::vector<std::string>{"- Aborted by user"});
  EXPECT_EQ(observer.column(1), std::vector<std::string>{""});
  EXPECT_EQ(observer.report.hint, "No Log lines available for selection.");
}

TEST_F(RunTest, ErrorRunEndsAtTheNextFile) {
  for (const char* f : {"a.html", "b.html", "c.html"}) site.file("Sites/Shop/" + std::string(f));
  // The row of b.html is added before the outcome is returned, so the failed file itself is in the
  // log and only c.html is missing. finishRun is still called after a failure, which is why the
  // summary appears ahead of the abort row.
  call.onCall = [](std::size_t n, RunContext&) {
    return n == 2 ? FileOutcome::Failed : FileOutcome::Done;
  };
  run();
  EXPECT_EQ(call.calls.size(), 2u);
  const auto c0 = observer.column(0);
  EXPECT_EQ(c0.back(), "- Aborted by program -");
  const std::string log = historyLog();
  EXPECT_NE(log.find("b.html"), std::string::npos);
  EXPECT_EQ(log.find("c.html"), std::string::npos);
  EXPECT_NE(log.find("% faster"), std::string::npos) << "an error is not a stop";
  EXPECT_NE(log.find("\n- Aborted by program -\n" + std::string(75, '-')), std::string::npos)
      << log;
  EXPECT_TRUE(observer.report.abortedByProgram);
}

TEST_F(RunTest, AThrowingFunctionIsReportedAndStopsTheRun) {
  for (const char* f : {"a.html", "b.html"}) site.file("Sites/Shop/" + std::string(f));
  input.function = RunFunction::CheckTags;
  // The return type has to be spelled out: a lambda that only throws would be deduced as returning
  // void and would not fit the std::function.
  call.onCall = [](std::size_t, RunContext&) -> FileOutcome { throw std::runtime_error("boom"); };
  run();
  EXPECT_EQ(call.calls.size(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), "An unexpected error occurred while checking tags.");
  EXPECT_EQ(observer.column(0).back(), "- Aborted by program -");
}

TEST_F(RunTest, AFailureWhileFinishingIsToldAsOne) {
  site.file("Sites/Shop/a.html");
  // FakeCall::finishRun calls this hook before it appends the summary, so the file has been
  // handled without trouble and the exception comes from the finishing step alone. Its text must
  // reach the user as the explanation of the dialog.
  call.onFinish = [] { throw std::runtime_error("the summary failed"); };
  run();
  EXPECT_EQ(dialogs.lastMessage(), "An unexpected error occurred while finishing the operation.");
  EXPECT_EQ(dialogs.shown().back().explanation, "the summary failed");
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Failed);
  EXPECT_TRUE(observer.report.unexpectedError);
}

// Two refusals on one fixture. The dialogs are not reset in between, so lastMessage() and
// shown().back() are what pick out the newer one. The missing history log after the first shows
// that a refused run writes no block at all.
TEST_F(RunTest, WebFolderRefusals) {
  // Empty.
  run();
  EXPECT_EQ(dialogs.lastMessage(), "This folder is empty.");
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Aborted);
  EXPECT_EQ(observer.statuses.back(), "Aborted");
  EXPECT_FALSE(platform::exists(site.logs + "RerozovarLog"));

  // Excluded.
  site.file("Sites/Shop/a.html");
  // The list is one string with a name per line; the web folder is matched by the second entry, so
  // the lines must be split before comparing.
  settings.set("ExcludedFolders", std::string("Other\nShop\n"));
  observer.reset();
  run();
  EXPECT_EQ(dialogs.lastMessage(), "Your web folder has been excluded in Preferences.");
  EXPECT_EQ(dialogs.shown().back().icon, 2);
  EXPECT_TRUE(call.calls.empty());
  EXPECT_EQ(observer.report.hint,
            "Choose a function from the drop down menu at left and select a file, a folder or "
            "the entire web folder. Or drag your stuff to this DROP SPOT.");
}

TEST_F(RunTest, AWebFolderIsRefusedOnlyWhenItsOwnNameIsListed) {
  site.file("Sites/Shop/a.html");
  // Both entries resemble "Shop" without being equal to it: one has an extension, the other a
  // prefix and a small s. A comparison by substring would refuse the run because of the first.
  settings.set("ExcludedFolders", std::string("Shop.html\nmy-shop\n"));
  run();
  EXPECT_EQ(dialogs.count(), 0u) << dialogs.lastMessage();
  EXPECT_EQ(call.relPaths(), std::vector<std::string>{"a.html"});
}

TEST_F(RunTest, MissingWebFolderRowIsReportedAndTheRunGoesOn) {
  site.file("Sites/Shop/a.html");
  // This folder is in the list but was not made on disk. It is not the one being processed, so its
  // absence costs a message and nothing more.
  input.webFolders.push_back({"Gone", site.root + "Sites/Gone/"});
  run();
  ASSERT_GE(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "One of your web folders could not be found.");
  EXPECT_NE(dialogs.shown()[0].explanation.find("Sites/Gone/"), std::string::npos);
  EXPECT_EQ(call.relPaths(), std::vector<std::string>{"a.html"});
}

TEST_F(RunTest, FolderScopeOwnershipComesFromPathPrefixes) {
  // "shopper" holds the web folder's name: the relative path must still
  // start below the web folder itself.
  Site nested("home/shopper/Sites/Shop");
  site.file("x");  // keep the fixture's own site alive
  nested.file("home/shopper/Sites/Shop/products/a.html");
  nested.file("home/shopper/Sites/Shop/products/more/b.html");
  input.webFolderPath = nested.web;
  input.webFolders = {{"Shop", nested.web}};
  input.outputPath = nested.output;
  input.scope = RunScope::Folder;
  // Given without a closing slash on purpose: the report must return it with one, as checked
  // below.
  input.chosenFolder = nested.web + "products";
  input.doRecursive = true;
  run();
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"products/a.html", "products/more/b.html"}));
  EXPECT_EQ(dialogs.count(), 0u);
  EXPECT_EQ(observer.report.chosenItem, nested.web + "products/");
  EXPECT_EQ(observer.report.sameAgain, 1);
}

// Three runs in a row: a folder outside all web folders is refused outright, while one inside
// another web folder leaves the choice to the user, first answered with stop and then with
// continue. The first two handle no file, so call.calls needs no clearing before the third.
TEST_F(RunTest, FolderOfNoWebFolderAndOfAnotherOne) {
  site.file("elsewhere/a.html");
  input.scope = RunScope::Folder;
  input.chosenFolder = site.root + "elsewhere";
  run();
  EXPECT_EQ(dialogs.lastMessage(), "This folder does not belong to any of your web folders.");
  EXPECT_TRUE(call.calls.empty());

  const std::string blog = site.folder("Sites/Blog");
  site.file("Sites/Blog/posts/p.html");
  input.webFolders.push_back({"My Blog", blog});
  input.chosenFolder = blog + "posts";
  // Answers are queued before the run that asks for them. Here Cancel is the button that stops and
  // Action the one that continues.
  dialogs.answer(DialogButton::Cancel);  // Stop
  observer.reset();
  run();
  EXPECT_EQ(dialogs.lastMessage(),
            "This folder belongs to another web folder.\nDo you want to stop or continue "
            "optimizing the files in this folder?");
  EXPECT_TRUE(call.calls.empty());
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Aborted);

  dialogs.answer(DialogButton::Action);  // Continue
  observer.reset();
  input.function = RunFunction::CheckTags;
  run();
  EXPECT_NE(dialogs.lastMessage().find("continue processing"), std::string::npos);
  EXPECT_EQ(call.relPaths(), std::vector<std::string>{"posts/p.html"});
  ASSERT_EQ(observer.switches.size(), 1u);
  // The index is the place in input.webFolders counted from 0: Shop is 0 and the blog, added
  // second, is 1.
  EXPECT_EQ(observer.switches[0].first, 1u);
  EXPECT_EQ(observer.report.webFolderPath, blog);
  ASSERT_FALSE(observer.currentLogs.empty());
  EXPECT_EQ(std::get<0>(observer.currentLogs.back()), blog) << "the log belongs to the blog";
  // The duplicate is named after the folder on disk, "Blog", and not after its entry in the list,
  // "My Blog".
  EXPECT_TRUE(platform::isDirectory(site.output + "Blog/posts"));
}

TEST_F(RunTest, FolderScopeWithoutRecursionCountsAllButWalksTheTop) {
  for (const char* f : {"p/a.html", "p/b.html", "p/c.html", "p/s/d.html", "p/s/e.html",
                        "p/s/t/f.html", "p/s/t/g.html"})
    site.file("Sites/Shop/" + std::string(f));
  input.scope = RunScope::Folder;
  input.chosenFolder = site.web + "p";
  run();
  // Three files lie directly in p, two in p/s and two in p/s/t. Only the first three are handled,
  // yet the total shown is 3 + 2 + 2 = 7.
  EXPECT_EQ(call.calls.size(), 3u);
  EXPECT_TRUE(std::find(observer.counterTexts.begin(), observer.counterTexts.end(),
                        std::pair<std::string, std::string>{"3", "7"}) !=
              observer.counterTexts.end());
}

TEST_F(RunTest, DepthCountIsReadDuringTheWalk) {
  for (const char* f : {"a/b/x.html", "c/d/y.html"}) site.file("Sites/Shop/" + std::string(f));
  int levels = 0;
  call.onCall = [&](std::size_t, RunContext& ctx) {
    // Taken from the context while a file is being handled. Two separate chains of two folders
    // give 4, so the branches add up; the greatest depth alone would be 2.
    levels = ctx.places.totalLevels;
    return FileOutcome::Done;
  };
  run();
  EXPECT_EQ(levels, 4);
}

// Spaces around a name are trimmed in the duplicate only. " old " and "lone " get a free name that
// way and are handled, whereas " img" and " spaced.html" would collide with items that already
// have the trimmed name and are turned away with a row.
TEST_F(RunTest, TheWebFolderIsNeverRenamed) {
  site.file("Sites/Shop/ spaced.html", "1");
  site.file("Sites/Shop/spaced.html", "2");
  site.file("Sites/Shop/ old /page.html", "3");
  site.file("Sites/Shop/ img/a.html", "4");
  site.file("Sites/Shop/img/b.html", "5");
  site.file("Sites/Shop/lone /x.html", "6");
  run();
  EXPECT_TRUE(platform::exists(site.web + " spaced.html"));
  EXPECT_TRUE(platform::exists(site.web + " old /page.html"));
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/old"));
  EXPECT_FALSE(platform::exists(site.output + "Shop/ old "));
  // The item whose name needs no trimming keeps its name and its content;
  // the one that would take its name in the duplicate gets the row.
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"old/page.html", "img/b.html", "lone/x.html",
                                                       "spaced.html"}));
  EXPECT_EQ(call.calls[3].text, "2");
  EXPECT_EQ(observer.resultOf("Shop/ img"),
            "Not handled: another item has this name in the duplicate web folder (img)");
  EXPECT_EQ(observer.resultOf("Shop/ spaced.html"),
            "Not handled: another item has this name in the duplicate web folder (spaced.html)");

  // Chosen on its own, too; a folder's files would land in the other's.
  for (const auto& [scope, item, name, label] :
       {std::tuple{RunScope::File, " spaced.html", "spaced.html", "Shop/ spaced.html"},
        std::tuple{RunScope::Folder, " img", "img", "Shop/ img/"}}) {
    // The first run left four calls and a set of rows behind; both must go, or the empty list
    // expected here and the lookup of the row would see old results.
    observer.reset();
    call.calls.clear();
    input.scope = scope;
    // Both fields get the same path, and the scope decides which one matters. A folder chosen
    // directly is labelled with a closing slash, "Shop/ img/", while the walk above labelled it
    // "Shop/ img"; resultOf compares the complete cell, so the difference counts.
    input.chosenFile = input.chosenFolder = site.web + item;
    run();
    EXPECT_TRUE(call.calls.empty()) << item;
    EXPECT_EQ(observer.resultOf(label),
              "Not handled: another item has this name in the duplicate web folder (" +
                  std::string(name) + ")");
  }
}

TEST_F(RunTest, UnreadableFilesAndFoldersGetARowAndCountForNothing) {
  site.file("Sites/Shop/index.html", "<p>hello</p>");
  const std::string lockedFile = site.file("Sites/Shop/a.html", "123456789");
  site.file("Sites/Shop/locked/b.html", "123456789");
  const std::string lockedFolder = site.web + "locked";
  ::chmod(lockedFile.c_str(), 0);
  ::chmod(lockedFolder.c_str(), 0);
  {
    // Held for the run alone and released at the end of the block, before the modes are set back.
    testing::FileModesHold asUser;
    run();
  }
  ::chmod(lockedFile.c_str(), 0644);
  ::chmod(lockedFolder.c_str(), 0755);
  EXPECT_EQ(call.relPaths(), std::vector<std::string>{"index.html"});
  EXPECT_EQ(observer.resultOf("Shop/a.html"), "Not handled: the file could not be read (Permission denied)");
  EXPECT_EQ(observer.resultOf("Shop/locked/"),
            "Not handled: the folder could not be read (Permission denied)");
  // Only the file that was read is in the figures.
  EXPECT_TRUE(contains(observer.column(0),
                       "Original Total Size (Web Files): 12   Total Bytes Saved & Percentage Saved: "));
}

TEST_F(RunTest, SingleFileRefusals) {
  input.scope = RunScope::File;
  struct Case {
    const char* name;
    const char* message;  // "" for none
  } cases[] = {
      {"_menu.html", "The name of the file \"_menu.html\" starts with an underscore."},
      {"-old.html", "The name of the file \"-old.html\" starts with a hyphen."},
      {"notes.txt",
       "The file extension of the file \"notes.txt\" is not included in the 'File Extensions' "
       "list in Advanced Preferences."},
      {".hidden.html", ""},
  };
  for (const Case& c : cases) {
    // Fresh dialogs for each case: the last one expects no message, and with shared dialogs the
    // text of the case before it would still be found. This is also why the run is built here and
    // not through the fixture's run().
    ScriptedDialogs fresh;
    observer.reset();
    input.chosenFile = site.file("Sites/Shop/" + std::string(c.name));
    trimora::Run r(settings, input, observer, fresh, {&call, &call, &call});
    r.run();
    EXPECT_EQ(fresh.lastMessage(), c.message) << c.name;
    // Guards the back() calls, since there is no dialog to look at for the hidden file. That file
    // is refused without a word, but the run still ends as aborted.
    if (*c.message) {
      EXPECT_EQ(fresh.shown().back().actionCaption, "Cancel");
      EXPECT_EQ(fresh.shown().back().icon, 1);
    }
    EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Aborted) << c.name;
  }
  EXPECT_TRUE(call.calls.empty());
}

TEST_F(RunTest, ASingleFileOutsideEveryWebFolderIsHandedOnByItsName) {
  input.scope = RunScope::File;
  input.chosenFile = site.file("elsewhere/a.html");
  run();
  EXPECT_EQ(dialogs.count(), 0u);
  ASSERT_EQ(call.calls.size(), 1u);
  // There is no web folder to be relative to, so the relative path is empty and the file is known
  // by file.path alone. Unlike a folder outside all web folders, it raises no dialog.
  EXPECT_EQ(call.calls[0].relPath, "");
  EXPECT_EQ(call.calls[0].file.path, input.chosenFile);
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

TEST_F(RunTest, DroppedItemsAreARealList) {
  const std::string a = site.file("Sites/Shop/a,b.html");
  const std::string txt = site.file("Sites/Shop/notes.txt");
  const std::string c = site.file("Sites/Shop/sub/c.html");
  const std::string outside = site.file("elsewhere/x.html");
  input.scope = RunScope::File;
  input.filesDropped = true;
  // One item for each way through the list: a name with a comma, which a list joined by commas
  // would split in two, an extension that is not accepted, a file that is gone, one outside the
  // web folders, and an ordinary one. Three are handled, but the counter still reaches 5 of 5
  // because skipped items count as dealt with.
  input.droppedFiles = {a, txt, site.web + "missing.html", outside, c};
  run();
  // The file of no web folder is handed on by its name alone.
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"a,b.html", "", "sub/c.html"}));
  EXPECT_EQ(call.calls[1].file.path, outside);
  EXPECT_TRUE(std::find(observer.counterTexts.begin(), observer.counterTexts.end(),
                        std::pair<std::string, std::string>{"5", "5"}) !=
              observer.counterTexts.end());
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "Files that could not be found have been skipped.");
  EXPECT_EQ(dialogs.shown()[0].explanation,
            "They were moved, renamed or deleted after they were chosen:\n\n" + site.web + "missing.html");
  EXPECT_EQ(observer.report.againDropList, input.droppedFiles);
  EXPECT_TRUE(observer.report.clearDroppedItems);
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);

  // Same Again repeats the list although the drop was used up.
  observer.reset();
  call.calls.clear();
  ScriptedDialogs again;
  // Leaves againDropList as the sole source of files, the state after a drop has been used up.
  input.droppedFiles.clear();
  input.againDropList = {a, c};
  input.sameAgainPressed = true;
  trimora::Run r(settings, input, observer, again, {&call, &call, &call});
  r.run();
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"a,b.html", "sub/c.html"}));
}

TEST_F(RunTest, DroppedFilesOfTheDuplicateAreQuestioned) {
  const std::string a = site.file("Sites/Shop/a.html");
  const std::string d1 = site.file("Rerozovar Output/Shop/a.html");
  const std::string d2 = site.file("Rerozovar Output/Shop/b.html");
  input.scope = RunScope::File;
  input.filesDropped = true;
  // The acceptable file sits between the two from the duplicate. After the first question is
  // answered with going on, the list is read further, yet a.html must not be handled; the second
  // duplicate file brings the second question.
  input.droppedFiles = {d1, a, d2};
  dialogs.answer(DialogButton::Action);  // "Cancel": go on
  dialogs.answer(DialogButton::Cancel);  // "Skip Alerts": end the list
  run();
  EXPECT_TRUE(call.calls.empty()) << "nothing is handled once a duplicate file was dropped";
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[0].message, "You should not drag files from your duplicate web folder.");
  EXPECT_EQ(dialogs.shown()[0].actionCaption, "Cancel");
  EXPECT_EQ(dialogs.shown()[0].cancelCaption, "Skip Alerts");
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Aborted);
  EXPECT_TRUE(observer.report.clearDroppedItems);
}

TEST_F(RunTest, StoppedDropListIsFinishedAndClearedToo) {
  std::vector<std::string> list;
  for (const char* f : {"a.html", "b.html", "c.html"}) list.push_back(site.file("Sites/Shop/" + std::string(f)));
  std::stop_source stop;
  call.onCall = [&](std::size_t, RunContext&) {
    // Requested during the first of three files, so two are left over. The dropped list must be
    // given up all the same and not stay behind for the next run.
    stop.request_stop();
    return FileOutcome::Done;
  };
  input.scope = RunScope::File;
  input.filesDropped = true;
  input.droppedFiles = list;
  run(stop.get_token());
  EXPECT_EQ(call.calls.size(), 1u);
  EXPECT_EQ(observer.column(0).back(), "- Aborted by user -");
  EXPECT_TRUE(observer.report.clearDroppedItems);
}

TEST_F(RunTest, MissingHistoryLogFolderIsMadeAgainOnRequest) {
  site.file("Sites/Shop/a.html");
  // The fixture made this folder, so it has to be removed again for the question to come up.
  // Creating it puts it back at the same path, and the log block that could not be written then
  // lands there.
  platform::removeTree(site.logs);
  dialogs.answer(DialogButton::Action);  // Create
  run();
  EXPECT_EQ(dialogs.lastMessage(),
            "Could not append the current Log to the History Log. Do you want to create a new "
            "History Log folder?");
  EXPECT_EQ(observer.report.logPath, site.logs);
  EXPECT_NE(historyLog().find("a.html"), std::string::npos);
}

TEST_F(RunTest, FileSizeModeBuildsTheBackupTree) {
  site.file("Sites/Shop/a/b/page.html");
  // Hidden files are not handled, but a hidden folder still belongs in the backup tree. Only the
  // folders are expected there: page.html itself must not be copied.
  site.folder("Sites/Shop/.hidden/x");
  settings.setRadio("FileSize");
  input.smartHandlingOn = true;
  run();
  EXPECT_TRUE(platform::isDirectory(site.prefs + "Trimora Backup/Shop/a/b"));
  EXPECT_TRUE(platform::isDirectory(site.prefs + "Trimora Backup/Shop/.hidden/x"));
  EXPECT_FALSE(platform::exists(site.prefs + "Trimora Backup/Shop/a/b/page.html"));
  EXPECT_TRUE(contains(observer.statuses, "Measuring the size of your web pages and images"));
  EXPECT_FALSE(observer.report.offerPngAdvice) << "no summary with Smart Handling";
}

TEST_F(RunTest, SmartHandlingWithNothingChanged) {
  const std::string page = site.file("Sites/Shop/a.html");
  const std::string copy = site.file("Rerozovar Output/Shop/a.html");
  // Times are set once both files are written, because writing would change them again. The run's
  // clock stands at 1700000000, 100000000 seconds or about 1157 days later, so the page was not
  // changed today.
  Site::setTime(page, 1600000000);
  Site::setTime(copy, 1600000000);
  settings.setRadio("DateToday");
  input.smartHandlingOn = true;
  input.function = RunFunction::CheckTags;
  run();
  EXPECT_EQ(observer.column(0),
            std::vector<std::string>{"- Smart Handling is on. No files have been changed today -"});
  EXPECT_EQ(observer.report.hint,
            "Smart Handling is on. No files needed to be checked because no files have been "
            "changed.");
  EXPECT_FALSE(platform::exists(site.logs + "TagCheckerLog"));
}

TEST_F(RunTest, TheJobGuardRefusesASecondRun) {
  site.file("Sites/Shop/a.html");
  JobGuard guard;
  std::mutex m;
  std::condition_variable cv;
  bool inCall = false, release = false;
  // Runs on the thread of the first run and holds it inside a file until release is set, which
  // keeps the guard taken for as long as the test needs. The one condition variable serves both
  // directions, each side waiting on its own flag.
  call.onCall = [&](std::size_t, RunContext&) {
    std::unique_lock l(m);
    inCall = true;
    cv.notify_all();
    cv.wait(l, [&] { return release; });
    return FileOutcome::Done;
  };
  trimora::Run first(settings, input, observer, dialogs, {&call, &call, &call});
  ASSERT_TRUE(first.start(guard));
  {
    std::unique_lock l(m);
    // Without this wait the second start could be tried before the first run had reached its file.
    cv.wait(l, [&] { return inCall; });
  }
  Recorder other;
  trimora::Run second(settings, input, other, dialogs, {&call, &call, &call});
  EXPECT_FALSE(second.start(guard));
  {
    std::lock_guard l(m);
    // Has to happen before join(), which would otherwise wait forever for the blocked call. The
    // refused run must have told its own observer nothing.
    release = true;
  }
  cv.notify_all();
  first.join();
  EXPECT_FALSE(guard.busy());
  EXPECT_EQ(other.ended, 0);
  EXPECT_EQ(observer.finishedCount, 1);
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

TEST_F(RunTest, LogRowsAreChosenByKindNotByTheirFirstCharacter) {
  // With the special-files filter off a page may be named "-x.html": its
  // row is a file row and goes into the logs like any other.
  settings.set("NotOptimizeSpecialFiles", false);
  input.function = RunFunction::CheckTags;
  site.file("Sites/Shop/-x.html");
  site.file("Sites/Shop/y.html");
  run();
  EXPECT_EQ(call.relPaths(), (std::vector<std::string>{"-x.html", "y.html"}));
  const std::string log = historyLog("TagCheckerLog");
  // The name column is padded to its longest entry: "-x.html" has 7 characters, so "y.html" with 6
  // gets one space before the tab.
  EXPECT_NE(log.find("\n\n-x.html\t2 unbalanced tags\ny.html \t2 unbalanced tags\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(observer.lastCurrentLog(), "-x.html\t2 unbalanced tags\ny.html \t2 unbalanced tags");
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

TEST_F(RunTest, AnOutputFolderInsideTheWebFolderIsRefused) {
  // Gives the web folder a page, so that it cannot be refused for being empty before the position
  // of the output folder matters.
  site.file("Sites/Shop/a.html");
  input.outputPath = site.folder("Sites/Shop/Rerozovar Output");
  run();
  EXPECT_EQ(dialogs.lastMessage(),
            "The Rerozovar Output folder and your web folder may not lie inside each other.");
  EXPECT_TRUE(call.calls.empty());
  EXPECT_FALSE(platform::exists(site.web + "Rerozovar Output/Shop"));
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Failed);
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

TEST_F(RunTest, FollowUpOfADuplicateUpdateHandlesOnlyChangedPages) {
  const std::string same = site.file("Sites/Shop/same.html");
  const std::string changed = site.file("Sites/Shop/changed.html");
  Site::setTime(same, 1600000000);
  Site::setTime(site.file("Rerozovar Output/Shop/same.html"), 1600000000);
  // 100 seconds newer than its copy in the duplicate, while same.html and its copy share one time.
  // All four files hold the same 13 bytes, so a comparison by size could not tell the changed page
  // from the other.
  Site::setTime(changed, 1600000100);
  Site::setTime(site.file("Rerozovar Output/Shop/changed.html"), 1600000000);
  settings.setRadio("FileSize");  // the follow-up compares dates whatever the mode
  input.isDupSmartHandling = true;
  run();
  EXPECT_EQ(call.relPaths(), std::vector<std::string>{"changed.html"});
  EXPECT_FALSE(observer.report.offerPngAdvice) << "no summary rows after an update";
}

}  // namespace
}  // namespace trimora
