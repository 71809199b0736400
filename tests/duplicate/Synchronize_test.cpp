/*
 * Makes a duplicate of a small web folder on disk, changes one side or the other, runs a
 * synchronize job and compares its log, the files left behind and the returned result with what is
 * expected. Settings and copyHidden are set before the first duplicate job, since they shape the
 * starting state too. The observer holds the log of the latest run, so a test reads it before
 * starting the next one. Logs are mostly compared line by line in order, which fixes the sequence
 * of the job's steps as well as its wording. Several tests run a second job to show that the first
 * left nothing to do.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "duplicate/DupFixture.h"
#include "duplicate/EventLog.h"
#include "platform/Folders.h"

namespace trimora::testing {

namespace {
// Closes the logs compared here, and also ends the made-up earlier log that
// LogFollowsAnEarlierLogButNotPageCode puts in the code field.
const std::string kHyphens(68, '-');

// The log's lines after the header and its empty line.
std::vector<std::string> afterHeader(const std::vector<std::string>& lines) {
  // EXPECT records the failure but does not leave the function, so the size is tested again below
  // before lines[1] is read.
  EXPECT_GE(lines.size(), 2u);
  // A log that is too short comes back as an empty list. Tests that go on to read lines[0]
  // therefore assert first that the list is not empty.
  if (lines.size() < 2) return {};
  // Compares the start of the header, up to its two spaces; what follows is left open. A header
  // with a web folder tag fails here, which is why WebFolderTagInTheHeader reads its line
  // directly.
  EXPECT_EQ(lines[0].rfind("SYNCHRONIZE DUPLICATE WEB FOLDER LOG  ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "");
  return {lines.begin() + 2, lines.end()};
}
}  // namespace

// Adds to DupTree a common starting point and the duplicate's path. The tests steer the jobs
// through the fixture's settings, copyHidden, web and output.
class Synchronize : public DupTree {
 protected:
  // The web folder and an up-to-date duplicate of it.
  void inStep() {
    file(web + "index.html", "<p>home</p>");
    file(web + "style.css", "p{}");
    file(web + "notes.pdf", "pdf");
    // A failed ASSERT leaves inStep but not the test that called it; the test then runs on with
    // whatever duplicate there is.
    ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  }
  // Uses webName in its own letter case. Tests that switch on CapDupWebFolderName write output +
  // "SHOP" instead.
  std::string dup() const { return output + webName + "/"; }
};

// A job without work still writes a complete log: the spacer lines and the closing hyphens stand
// around the one message.
TEST_F(Synchronize, NothingToDoEndsWithTheNoActionLine) {
  inStep();
  ScriptedDialogs dialogs;  // no question may come
  const DuplicateJobResult r = runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Finished);
  EXPECT_FALSE(r.wroteEntries);
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{" ", "No actions were required.", " ", kHyphens}));
  // With no earlier log in the code field, the text handed back is exactly what the observer saw.
  EXPECT_EQ(r.eventLogText, observer->log);
  EXPECT_TRUE(r.restoreSmartMode);
  // The result carries the time choice as "Today"; smartModeFor turns it into the mode name
  // "DateToday".
  EXPECT_EQ(r.initialTimeDate, "Today");
  EXPECT_EQ(smartModeFor(r.initialTimeDate), "DateToday");
  EXPECT_EQ(dialogs.count(), 0u);
  // dupReady stays false although the job finished, so it cannot be read as a sign of success.
  EXPECT_FALSE(r.dupReady);
  // The link checker's list: every file of the web folder, in walk order.
  EXPECT_TRUE(r.allFilesRebuilt);
  // inStep writes style.css before notes.pdf, so this order comes from the walk and not from the
  // order of creation.
  EXPECT_EQ(r.allFiles, (std::vector<std::string>{"index.html", "notes.pdf", "style.css"}));
}

// A stop still ends in a properly closed log, with a message of its own in place of the no-action
// line.
TEST_F(Synchronize, StoppedBeforeAnyChange) {
  inStep();
  file(web + "new.html");  // would be a change, were the job not stopped
  const DuplicateJobResult r = runJob(DuplicateMode::Synchronize, /*stopAtOnce=*/true);
  EXPECT_EQ(r.outcome, DuplicateOutcome::Aborted);
  EXPECT_EQ(observer->statuses.back(), "Aborted");
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{" ", "Aborted by user. No actions were required so far.", " ",
                                      kHyphens}));
  EXPECT_FALSE(exists(dup() + "new.html"));
  // Tells the caller that allFiles was not rebuilt by this job, in contrast to a finished one.
  EXPECT_FALSE(r.allFilesRebuilt);
}

// The whole sequence of status texts is compared, repeats included: without subfolders the total
// is 3, and the third label is announced twice.
TEST_F(Synchronize, PassLabelsWithoutSubfolders) {
  inStep();
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(observer->statusesStartingWith("Synchronizing"),
            (std::vector<std::string>{"Synchronizing your duplicate web folder - pass 1 of 3",
                                      "Synchronizing your duplicate web folder - pass 2 of 3",
                                      "Synchronizing your duplicate web folder - pass 3 of 3",
                                      "Synchronizing your duplicate web folder - pass 3 of 3"}));
  EXPECT_EQ(observer->statuses.back(), "Finished");
}

TEST_F(Synchronize, EntryLinesWithShortPaths) {
  // Must come before inStep, because the duplicate job there already names the top folder: shop
  // becomes SHOP.
  settings.set("CapDupWebFolderName", true);
  inStep();
  ASSERT_TRUE(exists(output + "SHOP"));
  folder(web + "news");
  file(web + "news/index.html", "<p>news</p>");
  // Written with the fixture's default date kOld, which the copy is expected to carry further
  // down.
  file(web + "prices.pdf", "new");
  file(output + "SHOP/old.html");
  ScriptedDialogs dialogs{DialogButton::Cancel};
  const DuplicateJobResult r = runJob(DuplicateMode::Synchronize, paths(), dialogs);
  const auto lines = afterHeader(observer->lines());
  // New folders come first, then added or changed files, then orphans. A page awaiting optimizing
  // is named by its path in the web folder, the other entries by their path in the duplicate.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Created folder Rerozovar Output/SHOP/news/",
                       "File to be optimized yet - Sites/shop/news/index.html",
                       "Added file Rerozovar Output/SHOP/prices.pdf",
                       "Deleted orphaned file Rerozovar Output/SHOP/old.html",
                       " ",
                       "",
                       "ATTENTION: Files indicated as to be optimized yet should be optimized now,",
                       "by selecting 'Entire Web Folder' and 'Smart Handling' in Date + Time mode.",
                       " ",
                       kHyphens}));
  // The new web file is in the duplicate, dated apart from its source.
  ASSERT_TRUE(exists(output + "SHOP/news/index.html"));
  // Equal dates would make the page look up to date, as in NothingToDoEndsWithTheNoActionLine, and
  // a later job could not tell that it still needs optimizing.
  EXPECT_NE(mtime(output + "SHOP/news/index.html"), mtime(web + "news/index.html"));
  // A file that needs no optimizing takes its source's date exactly, so the next job finds it in
  // step.
  EXPECT_EQ(mtime(output + "SHOP/prices.pdf"), kOld);
  EXPECT_FALSE(exists(output + "SHOP/old.html"));
  // The question came, after the log was closed.
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(),
            "The log shows files which need to be optimized yet. Do you want to optimize them now?");
  EXPECT_EQ(dialogs.shown()[0].actionCaption, "Optimize");
  // needsOptimizing reports what the job left over, whatever the answer; startOptimizeRun follows
  // the answer, here Cancel.
  EXPECT_TRUE(r.needsOptimizing);
  EXPECT_FALSE(r.startOptimizeRun);
  EXPECT_TRUE(r.restoreSmartMode);
}

// Action turns both flags round compared with Cancel in the test above: the run is requested and
// the smart mode is not to be restored yet.
TEST_F(Synchronize, OptimizeAnswerAsksTheCallerForARun) {
  inStep();
  file(web + "new.html");
  ScriptedDialogs dialogs{DialogButton::Action};
  const DuplicateJobResult r = runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_TRUE(r.startOptimizeRun);
  EXPECT_FALSE(r.restoreSmartMode);
}

TEST_F(Synchronize, ContentsUpdateDecisions) {
  // The setting is a text of folder names, here a single one ended by a newline.
  settings.set("ExcludedFolders", std::string("private\n"));
  settings.set("OptimizePNGimages", false);
  // Lets the first job bring .hidden.html into the duplicate, so that the synchronize job has an
  // old copy to replace.
  copyHidden = true;
  file(web + "index.html");
  file(web + "Page.html");
  file(web + "About.html");
  file(web + "data.pdf");
  file(web + "Notes.txt");
  file(web + "logo.png");
  file(web + "private/secret.html");
  file(web + ".hidden.html");
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  const std::string d = dup();
  // Changes in the web folder since the duplicate was made.
  file(web + "index.html", "changed", kOld + 60);  // web file, other date
  // Moves the source back by 60 seconds. Any difference in date counts, so an older source
  // replaces a newer copy just as a newer one does.
  file(web + "data.pdf", "changed", kOld - 60);    // other file, older date
  // The renames are made in the duplicate, so the web folder's spelling is the one to be restored.
  // Page.html and Notes.txt keep equal dates and differ by name alone.
  ASSERT_EQ(::rename((d + "Page.html").c_str(), (d + "page.html").c_str()), 0);   // case only
  ASSERT_EQ(::rename((d + "Notes.txt").c_str(), (d + "notes.txt").c_str()), 0);   // case only
  ASSERT_EQ(::rename((d + "About.html").c_str(), (d + "about.html").c_str()), 0); // case and
  file(web + "About.html", "changed", kOld + 60);                                 // date
  file(web + "logo.png", "changed", kOld + 60);            // PNG optimizing is off
  file(web + "private/secret.html", "changed", kOld + 60);  // excluded folder
  file(web + ".hidden.html", "changed", kOld + 60);         // hidden web file
  ScriptedDialogs dialogs{DialogButton::Cancel};
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  const auto lines = afterHeader(observer->lines());
  // Looks for a line anywhere in the log, so these checks say which decision was taken for a file
  // but not in what order.
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Replaced file Rerozovar Output/shop/.hidden.html"));
  // Equal dates do not excuse a wrong letter case: the web page is marked for optimizing, while
  // Notes.txt in the same position is simply replaced.
  EXPECT_TRUE(has("File to be optimized yet - Sites/shop/Page.html"));
  EXPECT_TRUE(has("Replaced file Rerozovar Output/shop/Notes.txt"));
  EXPECT_TRUE(has("Replaced file Rerozovar Output/shop/data.pdf"));
  EXPECT_TRUE(has("File to be optimized yet - Sites/shop/index.html"));
  // A PNG counts as a plain file while OptimizePNGimages is off. With no optimize run to wait for,
  // it is copied now.
  EXPECT_TRUE(has("Replaced file Rerozovar Output/shop/logo.png"));
  EXPECT_TRUE(has("Replaced file Rerozovar Output/shop/private/secret.html"));
  EXPECT_TRUE(has("File to be optimized yet - Sites/shop/About.html"));
  // A changed web file keeps its old copy for the optimize run, under its
  // own name.
  EXPECT_EQ(read(d + "index.html"), "x");
  // Still the old content "x" although the source says "changed": the old copy was given the right
  // name, not replaced.
  EXPECT_EQ(read(d + "About.html"), "x");
  EXPECT_FALSE(exists(d + "about.html"));
  // Only the letter case differed: copied under the right name, never left missing.
  EXPECT_TRUE(exists(d + "Page.html"));
  EXPECT_FALSE(exists(d + "page.html"));
  // The source is dated kOld. The fresh copy is dated apart from it so that the page goes on
  // counting as not yet optimized.
  EXPECT_NE(mtime(d + "Page.html"), kOld);
  EXPECT_TRUE(exists(d + "Notes.txt"));
  EXPECT_FALSE(exists(d + "notes.txt"));
  // Files no optimize run would write are mirrored at once.
  EXPECT_EQ(read(d + "logo.png"), "changed");
  EXPECT_EQ(read(d + "private/secret.html"), "changed");
  EXPECT_EQ(read(d + ".hidden.html"), "changed");
  // The copy takes the earlier date as it is; keeping the later one would make the file differ
  // again at the next job.
  EXPECT_EQ(mtime(d + "data.pdf"), kOld - 60);
  // The source is never touched.
  EXPECT_EQ(read(web + "index.html"), "changed");
  EXPECT_EQ(mtime(web + "Page.html"), kOld);
}

TEST_F(Synchronize, FolderLetterCaseFollowsTheWebFolder) {
  file(web + "Images/a.gif");
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  // Changes the duplicate's spelling, not the web folder's, and so sets up the mismatch the job
  // has to mend.
  ASSERT_EQ(::rename((dup() + "Images").c_str(), (dup() + "images").c_str()), 0);
  runJob(DuplicateMode::Synchronize);
  const auto lines = afterHeader(observer->lines());
  ASSERT_FALSE(lines.empty());
  // The entry gives the old name, the parent folder without a closing slash, and the new name.
  EXPECT_EQ(lines[0], "Renamed folder 'images' in Rerozovar Output/shop to 'Images'.");
  EXPECT_TRUE(exists(dup() + "Images/a.gif"));
  // Holds on a disk that tells upper from lower case; on one that does not, "images" would still
  // find the renamed folder.
  EXPECT_FALSE(exists(dup() + "images"));
}

// The setting for capitals names the duplicate's top folder only: a folder
// below it named like the web folder keeps its own name, and one that an
// earlier synchronization gave capitals gets it back.
TEST_F(Synchronize, OnlyTheTopFolderTakesCapitals) {
  settings.set("CapDupWebFolderName", true);
  inStep();
  file(web + "shop/p.html");
  // One Cancel for each of the two jobs: p.html is still waiting to be optimized in the second, so
  // the question comes again.
  ScriptedDialogs dialogs{DialogButton::Cancel, DialogButton::Cancel};
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  auto lines = afterHeader(observer->lines());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Created folder Rerozovar Output/SHOP/shop/");
  EXPECT_TRUE(exists(output + "SHOP/shop/p.html"));
  EXPECT_FALSE(exists(output + "SHOP/SHOP"));

  // Sets up the wrong capitals by hand: the inner folder now bears the same name as the
  // duplicate's top folder, and only its place tells them apart.
  ASSERT_EQ(::rename((output + "SHOP/shop").c_str(), (output + "SHOP/SHOP").c_str()), 0);
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  lines = afterHeader(observer->lines());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Renamed folder 'SHOP' in Rerozovar Output/SHOP to 'shop'.");
  EXPECT_TRUE(exists(output + "SHOP/shop/p.html"));
  // The top folder kept its capitals and its contents while the folder inside it was renamed.
  EXPECT_TRUE(exists(output + "SHOP/index.html"));
}

TEST_F(Synchronize, OrphanBranchGoesInThreeFolderPasses) {
  inStep();
  // Three nested folders without counterparts raise the total from 3 passes to 6, compared with
  // PassLabelsWithoutSubfolders.
  folder(dup() + "a/b/c");
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(observer->statusesStartingWith("Synchronizing"),
            (std::vector<std::string>{"Synchronizing your duplicate web folder - pass 1 of 6",
                                      "Synchronizing your duplicate web folder - pass 2 of 6",
                                      "Synchronizing your duplicate web folder - pass 3 of 6",
                                      "Synchronizing your duplicate web folder - pass 4 of 6",
                                      "Synchronizing your duplicate web folder - pass 5 of 6",
                                      "Synchronizing your duplicate web folder - pass 6 of 6"}));
  // Deepest first: a/b/c goes before a/b and a/b before a, so each folder is empty by the time its
  // turn comes.
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{"Deleted orphaned folder Rerozovar Output/shop/a/b/c/",
                                      "Deleted orphaned folder Rerozovar Output/shop/a/b/",
                                      "Deleted orphaned folder Rerozovar Output/shop/a/", " ",
                                      kHyphens}));
  EXPECT_FALSE(exists(dup() + "a"));
}

// The web folder's name "web" also begins "Websites" in the output path, apart from the capital.
// Paths must be mapped by their place below the top folder, not by looking for the name.
TEST_F(Synchronize, WebFolderNamedInsideTheOutputPathMapsCorrectly) {
  setWebFolder("Websites", "web");
  output = root + "Websites/Rerozovar Output/";
  file(web + "index.html");
  file(web + "sub/page.html");
  folder(output);
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  // The one orphan, two levels down. A wrong mapping would miss it or take good copies for
  // orphans, hence the checks on index.html and page.html.
  file(output + "web/sub/gone.html");
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{"Deleted orphaned file Rerozovar Output/web/sub/gone.html",
                                      " ", kHyphens}));
  EXPECT_TRUE(exists(output + "web/index.html"));
  EXPECT_TRUE(exists(output + "web/sub/page.html"));
}

TEST_F(Synchronize, HiddenFilesAndAliasesInTheDuplicate) {
  inStep();
  const std::string outside = root + "outside/";
  file(outside + "keep.html");
  // A link to a folder, with no counterpart in the web folder. It is logged as a file, without the
  // closing slash a folder gets.
  ASSERT_EQ(::symlink(outside.c_str(), (dup() + "link").c_str()), 0);
  file(dup() + ".DS_Store");
  // A counterpart that is an alias: its copy goes.
  ASSERT_EQ(::symlink((web + "index.html").c_str(), (web + "alias.html").c_str()), 0);
  file(dup() + "alias.html");
  runJob(DuplicateMode::Synchronize);
  // "Deleted file alias" speaks of the web folder's side: what is removed from the duplicate is an
  // ordinary file whose counterpart is a link.
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{"Deleted orphaned file Rerozovar Output/shop/link",
                                      "Deleted file alias Rerozovar Output/shop/alias.html", " ",
                                      kHyphens}));
  EXPECT_FALSE(exists(dup() + ".DS_Store"));  // hidden files are not kept, and not logged
  EXPECT_TRUE(exists(outside + "keep.html"));  // the link was removed, never followed
  EXPECT_FALSE(exists(dup() + "link"));
}

TEST_F(Synchronize, FilesAndFoldersSwappedAreMendedInOneRun) {
  file(web + "a.pdf", "a file");
  file(web + "b/inner.pdf");
  file(web + "b/deep/x.txt");
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  // a becomes a folder, b a file.
  ASSERT_EQ(::unlink((web + "a.pdf").c_str()), 0);
  // The path makes a.pdf a folder, under the very name the duplicate still holds as a file.
  file(web + "a.pdf/inside.pdf", "inside");
  ASSERT_TRUE(platform::removeTree(web + "b"));
  file(web + "b", "now a file");
  runJob(DuplicateMode::Synchronize);
  // For both names the old item must go before the new one can take its place. The folder b goes
  // in a single entry; inner.pdf and deep/x.txt get no lines of their own.
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{"Deleted orphaned file Rerozovar Output/shop/a.pdf",
                                      "Created folder Rerozovar Output/shop/a.pdf/",
                                      "Added file Rerozovar Output/shop/a.pdf/inside.pdf",
                                      "Deleted orphaned folder Rerozovar Output/shop/b/",
                                      "Added file Rerozovar Output/shop/b", " ", kHyphens}));
  EXPECT_EQ(read(dup() + "a.pdf/inside.pdf"), "inside");
  EXPECT_EQ(read(dup() + "b"), "now a file");
  // The second run shows that the swap was finished in one job and left nothing half done.
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{" ", "No actions were required.", " ", kHyphens}));
}

TEST_F(Synchronize, OrphansGoHiddenOrNotAndTheJobsTemporariesAlways) {
  const std::string outside = root + "outside/";
  // Has the same name as the file in .cfg. If the job followed the link that replaces .cfg, it
  // would find a counterpart here and keep the copy.
  file(outside + ".secret", "outside");
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden files copied" : "hidden files not copied");
    copyHidden = hidden;
    // Both sides are cleared so that the second round does not start from links and copies of the
    // first.
    ASSERT_TRUE(platform::removeTree(web));
    ASSERT_TRUE(platform::removeTree(output + webName));
    file(web + "index.html");
    file(web + "gone/page.html");
    file(web + "gone/.hidden");
    file(web + ".cfg/.secret");
    ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
    ASSERT_EQ(exists(dup() + "gone/.hidden"), hidden);
    ASSERT_TRUE(exists(dup() + ".cfg"));  // hidden folders are always walked
    // A folder with a hidden file is deleted, a hidden folder becomes a
    // link, and a killed job left a temporary copy.
    ASSERT_TRUE(platform::removeTree(web + "gone"));
    ASSERT_TRUE(platform::removeTree(web + ".cfg"));
    ASSERT_EQ(::symlink(outside.c_str(), (web + ".cfg").c_str()), 0);
    // Lies in the duplicate alone, as if a job had died while copying. It must go in both rounds,
    // and neither expected log mentions it.
    file(dup() + ".trimora-copy-4242-AbCdEf", "half");
    runJob(DuplicateMode::Synchronize);
    std::vector<std::string> expected;
    if (hidden) {
      // With hidden files copied, .hidden and .secret are in the duplicate and get entries as
      // orphans. In the other round they were never copied, so the entries for the folders follow
      // directly on page.html.
      expected = {"Deleted orphaned file Rerozovar Output/shop/gone/page.html",
                  "Deleted orphaned file Rerozovar Output/shop/gone/.hidden",
                  "Deleted orphaned file Rerozovar Output/shop/.cfg/.secret",
                  "Deleted orphaned folder Rerozovar Output/shop/gone/",
                  "Deleted folder alias Rerozovar Output/shop/.cfg/"};
    } else {
      expected = {"Deleted orphaned file Rerozovar Output/shop/gone/page.html",
                  "Deleted orphaned folder Rerozovar Output/shop/gone/",
                  "Deleted folder alias Rerozovar Output/shop/.cfg/"};
    }
    expected.insert(expected.end(), {" ", kHyphens});
    EXPECT_EQ(afterHeader(observer->lines()), expected);
    std::vector<std::string> left;
    ASSERT_TRUE(platform::listDirectory(dup(), left));
    // The complete listing is compared, which also proves that the temporary copy and the .cfg
    // folder are gone.
    EXPECT_EQ(left, std::vector<std::string>{"index.html"});
    EXPECT_EQ(read(outside + ".secret"), "outside");
  }
}

TEST_F(Synchronize, ResourceForksAreStrippedOnceWithTheirDates) {
  inStep();
  static const char kMagic[] = {0x00, 0x05, 0x16, 0x07, 'r', 'e', 's'};
  // The length is given because the array starts with a zero byte and has no terminating one; read
  // as a C string it would come out empty.
  file(dup() + "._index.html", std::string(kMagic, sizeof kMagic));
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{"Removed resource fork from Rerozovar Output/shop/index.html",
                                      " ", kHyphens}));
  EXPECT_FALSE(exists(dup() + "._index.html"));
  // Stripping the fork must not touch the page's date, or the next job would take the page for a
  // changed one.
  EXPECT_EQ(mtime(dup() + "index.html"), kOld);
  runJob(DuplicateMode::Synchronize);
  EXPECT_EQ(afterHeader(observer->lines()),
            (std::vector<std::string>{" ", "No actions were required.", " ", kHyphens}));
}

// An AppleDouble companion "._name" is its file's resource fork, never a
// hidden file of its own: it travels with its file whether hidden files are
// copied or not, and only the fork stripping of a synchronize or refresh job
// takes it out of the duplicate. A "._name" without its file is a plain
// hidden file.
TEST_F(Synchronize, CompanionsTravelWithTheirFile) {
  static const char kMagic[] = {0x00, 0x05, 0x16, 0x07, 'r', 'e', 's'};
  const std::string fork(kMagic, sizeof kMagic);
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden files copied" : "hidden files not copied");
    copyHidden = hidden;
    ASSERT_TRUE(platform::removeTree(web));
    ASSERT_TRUE(platform::removeTree(output + webName));
    // The backup checked below lies under prefs, so it has to be cleared as well for each round to
    // start afresh.
    ASSERT_TRUE(platform::removeTree(prefs));
    file(web + "a.html");
    file(web + "._a.html", fork);
    file(web + "b.txt");
    file(web + "._b.txt", fork);
    file(web + "._lone", fork);
    auto names = [&](const std::string& folder) {
      std::vector<std::string> out;
      EXPECT_TRUE(platform::listDirectory(folder, out));
      std::sort(out.begin(), out.end());
      return out;
    };
    using Names = std::vector<std::string>;
    // The one expectation that depends on copyHidden at first: a companion without its file is
    // copied when hidden files are, and otherwise left out.
    const Names lone = hidden ? Names{"._lone"} : Names{};
    // Takes its first list by value and sorts the result, to match the sorted listing that names
    // returns.
    auto with = [](Names a, const Names& b) {
      a.insert(a.end(), b.begin(), b.end());
      std::sort(a.begin(), a.end());
      return a;
    };
    runJob(DuplicateMode::Duplicate);
    EXPECT_EQ(names(dup()), with({"._a.html", "._b.txt", "a.html", "b.txt"}, lone));
    // The backup holds the web page with its companion. Neither b.txt nor ._lone is in it, even
    // when hidden files are copied.
    EXPECT_EQ(names(prefs + "Trimora Backup/shop"), (Names{"._a.html", "a.html"}));
    runJob(DuplicateMode::Synchronize);
    // Each fork is logged under the name of its file, and ._lone gets no entry, since it is no
    // resource fork of a file here.
    EXPECT_EQ(afterHeader(observer->lines()),
              (std::vector<std::string>{"Removed resource fork from Rerozovar Output/shop/a.html",
                                        "Removed resource fork from Rerozovar Output/shop/b.txt",
                                        " ", kHyphens}));
    EXPECT_EQ(names(dup()), with({"a.html", "b.txt"}, lone));
    // A replaced file brings its fork, which goes again in the same run.
    file(web + "b.txt", "changed", kOld + 60);
    runJob(DuplicateMode::Synchronize);
    EXPECT_EQ(afterHeader(observer->lines()),
              (std::vector<std::string>{"Replaced file Rerozovar Output/shop/b.txt",
                                        "Removed resource fork from Rerozovar Output/shop/b.txt",
                                        " ", kHyphens}));
    runJob(DuplicateMode::Refresh);
    EXPECT_EQ(names(dup()), with({"a.html", "b.txt"}, lone));
    // Its file deleted, a companion is a hidden file like any other.
    ASSERT_EQ(::unlink((web + "a.html").c_str()), 0);
    runJob(DuplicateMode::Synchronize);
    // The web folder still has ._a.html, now without a.html. It therefore follows the rule for
    // ._lone: in the duplicate when hidden files are copied, absent when not.
    EXPECT_EQ(names(dup()), with({"b.txt"}, hidden ? Names{"._a.html", "._lone"} : Names{}));
    runJob(DuplicateMode::Synchronize);
    // Companions without a file settle after one job; they are not stripped and copied anew each
    // time.
    EXPECT_FALSE(observer->log.find("No actions were required.") == std::string::npos);
  }
}

TEST_F(Synchronize, LogFollowsAnEarlierLogButNotPageCode) {
  inStep();
  ScriptedDialogs dialogs;
  DuplicateJobPaths p = paths();
  // The start of a log header marks the text as an earlier log, even though it comes from a
  // refresh job and not from a synchronize one.
  p.codeFieldText = "REFRESH DUPLICATE WEB FOLDER LOG  x - y\n\n \n" + kHyphens + "\n";
  DuplicateJobResult r = runJob(DuplicateMode::Synchronize, p, dialogs);
  EXPECT_FALSE(r.codeFieldEmptied);
  EXPECT_EQ(r.eventLogText.rfind(p.codeFieldText, 0), 0u);
  // The new log follows the earlier text directly: cutting off the old length leaves exactly what
  // the observer saw.
  EXPECT_EQ(r.eventLogText.substr(p.codeFieldText.size()), observer->log);
  // Page code is not kept in front of the log: the field is reported as emptied and the returned
  // text is the new log alone.
  p.codeFieldText = "<html><body></body></html>";
  r = runJob(DuplicateMode::Synchronize, p, dialogs);
  EXPECT_TRUE(r.codeFieldEmptied);
  EXPECT_EQ(r.eventLogText, observer->log);
}

TEST_F(Synchronize, WebFolderTagInTheHeader) {
  inStep();
  ScriptedDialogs dialogs;
  DuplicateJobPaths p = paths();
  // With two rows in the menu and a current row that begins with "shop", the header carries the
  // tag -shop-; the headers read by afterHeader have none.
  p.webFolderMenuRows = 2;
  p.currentMenuRowText = "shop   |   " + web;
  runJob(DuplicateMode::Synchronize, p, dialogs);
  EXPECT_EQ(observer->lines()[0].rfind("SYNCHRONIZE -shop- DUPLICATE WEB FOLDER LOG  ", 0), 0u);
}

}  // namespace trimora::testing
