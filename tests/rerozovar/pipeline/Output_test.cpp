// Where the optimized file goes, what happens when it cannot go there,
// images, the size-mode reference copy and the log row.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "rerozovar/pipeline/PipelineHarness.h"

namespace trimora {
namespace {

namespace OM = OptimizeModule;
using testing::Site;
using Cells = std::vector<std::string>;

// Pins the two figures of a row as text: bytes right-aligned to six characters, percent to two.
// Wider values are not cut, so 2000000 takes seven characters and 100 takes three.
TEST(LogRow, CellsPaddedAsTheListShowsThem) {
  struct Case {
    long long before, after;
    const char* saved;
    const char* percent;
  } cases[] = {
      {2000, 1500, "   500", "25"}, {10, 0, "    10", "100"}, {3, 2, "     1", "33"},
      {3, 1, "     2", "67"},       {100, 120, "     0", " 0"}, {0, 0, "     0", " 0"},
      {200, 199, "     1", " 1"},   {200000, 100001, " 99999", "50"},
      {300000, 200000, "100000", "33"}, {3000000, 1000000, "2000000", "67"},
  };
  // The percent is rounded to the nearest whole, halves upward: 2 of 3 bytes gives 67, 1 of 3
  // gives 33, and 1 of 200, exactly 0.5, gives 1. A file of 0 bytes must give 0 and not divide by
  // its size.
  for (const Case& c : cases) {
    // Growth is clamped here, before formatting, so 100 -> 120 reaches FormatBytesSaved as 0.
    // PercentSaved gets the raw sizes and has to do its own clamping.
    const long long saved = c.before > c.after ? c.before - c.after : 0;
    EXPECT_EQ(OM::FormatBytesSaved(saved), c.saved) << c.before << "->" << c.after;
    EXPECT_EQ(OM::FormatPercent(OM::PercentSaved(c.before, c.after)), c.percent)
        << c.before << "->" << c.after;
  }
}

// The inserted analytics code makes the output longer than the source. Were the difference added
// unclamped, totalSaved would go negative and eat into the savings of other files.
TEST(LogRow, PageThatGrewSavesNothingAndTheTotalStays) {
  Site site;
  site.settings.set("AnalyticsCode", std::string("<script src=x></script>"));
  site.settings.set("BodyTag", true);
  site.optimize("g.html", "<p>x</p></body>");
  EXPECT_EQ(site.lastCells(), (Cells{"site/g.html", "     0", " 0"}));
  EXPECT_EQ(site.run.totalSaved, 0);
}

TEST(OutputFile, AMissingFolderIsMadeAndThePageWrittenOnce) {
  Site site;
  // The source has 6 bytes and the output 4, since one of the two line breaks goes; that is the 2
  // bytes and 33 percent expected below.
  EXPECT_EQ(site.optimize("new/deeper/a.html", "a\r\n\r\nb"), "a\r\nb");
  ASSERT_EQ(site.observer.rows.size(), 1u);
  EXPECT_EQ(site.lastCells(), (Cells{"site/new/deeper/a.html", "     2", "33"}));
}

TEST(OutputFile, AFailedWriteGivesAnErrorRowAndNoSaving) {
  Site site;
  // A folder where the page belongs, and a file where a folder belongs.
  platform::makeDirectories(site.out + "site/a.html");
  // The page would shrink by 2 bytes if it were written. The zero percent here and the zero total
  // at the end show that a saving counts only after a successful write.
  site.optimize("a.html", "a\r\n\r\nb");
  EXPECT_EQ(site.lastCells(),
            (Cells{"site/a.html", "(error: a folder or other item of that name is in the way)", " 0"}));
  EXPECT_TRUE(platform::isDirectory(site.out + "site/a.html"));  // left alone

  // Here a parent is the obstacle: site/sub is a plain file, so no folder can be made there and
  // the system's own error text ends up in the row.
  platform::writeFileAtomic(site.out + "site/sub", "x");
  site.optimize("sub/b.html", "a\r\n\r\nb");
  EXPECT_EQ(site.lastCells(), (Cells{"site/sub/b.html", "(error: Not a directory)", " 0"}));
  EXPECT_EQ(site.run.totalSaved, 0);
  // Both failures are counted, although each is reported only as a row and neither stops the run.
  EXPECT_EQ(site.run.writeErrors, 2);
  EXPECT_FALSE(site.run.SaveOptFileError);  // the next file is tried
}

TEST(OutputFile, NothingIsWrittenOutsideTheOutputFolder) {
  Site site;
  site.put("a.html", "x");
  // The target path is handed over directly, with enough parent steps to climb out of the output
  // folder. It must be refused before anything is written, and the refusal shows in the row's
  // second cell.
  OM::OptimizeFile(site.settings, site.observer, site.run, site.web + "a.html", "x",
                   "../../escaped.html");
  EXPECT_FALSE(platform::exists(site.tmp.path() + "escaped.html"));
  EXPECT_EQ(site.lastCells()[1], "(error: the output file lies outside the output folder)");

  // A link inside the duplicate that leads elsewhere is not written through.
  const std::string elsewhere = site.tmp.path() + "elsewhere";
  platform::makeDirectories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, site.out + "site/linked");
  // Two cases: a file directly in the linked folder, and one whose own folder would first have to
  // be made behind the link. The second catches a check that comes only after the folders are
  // created.
  site.optimize("linked/a.html", "x");
  site.optimize("linked/new/b.html", "x");
  // Compares only the start of the message, because the rest of it may vary; rfind with position 0
  // matches nowhere but at the beginning.
  EXPECT_EQ(site.lastCells()[1].rfind("(error: the folder lies outside ", 0), 0u);
  std::vector<std::string> names;
  platform::listDirectory(elsewhere, names);
  // Covers both attempts at once: neither a.html nor the folder "new" may have appeared at the
  // link's destination.
  EXPECT_TRUE(names.empty());
}

TEST(OutputFile, FilesFromElsewhereGoStraightIntoTheOutputFolder) {
  Site site;
  site.places.scope = RunScope::File;
  // "site2" begins with the web folder's name but is not inside it.
  const std::string other = site.tmp.path() + "site2/";
  platform::makeDirectories(other);
  platform::writeFileAtomic(other + "x.html", "a\r\rb");
  // With an empty target the place is worked out from the source path. A plain prefix comparison
  // without the closing slash would take site2 for part of the web folder.
  OM::OptimizeFile(site.settings, site.observer, site.run, other + "x.html", "a\r\rb", "");
  std::string data;
  ASSERT_TRUE(platform::readFile(site.out + "x.html", data));
  EXPECT_EQ(data, "a\rb");
  // The star marks a file from outside the web folder; its name stands without the "site/" that
  // files of the duplicate carry.
  EXPECT_EQ(site.lastCells()[0], "x.html*");

  // A file of the web folder under the File scope goes into the duplicate.
  site.put("in.html", "a");
  site.optimizeExisting("in.html");
  EXPECT_EQ(site.lastCells()[0], "site/in.html");
}

TEST(OutputFile, DatesFollowTheSource) {
  Site site;
  site.put("d.html", "x");
  // A fixed time long past, set as both access and modification time, so that the time of the
  // write itself cannot pass for the source's date.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, (site.web + "d.html").c_str(), times, 0);
  site.optimizeExisting("d.html");
  struct stat st {};
  ASSERT_EQ(::stat((site.out + "site/d.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
}

TEST(Images, GoToTheImageOptimizerOrAreCopied) {
  Site site;
  std::vector<std::string> calls;
  // Stands in for the real optimizer: it notes which source it was given and always writes the 5
  // bytes "small", so the output tells whether the tool ran or the file was copied.
  site.run.tools.OptimizeJPEG_PNG = [&](const std::string& src, const std::string& dst,
                                        std::string&, platform::TaskSpreader*, std::stop_token) {
    calls.push_back(platform::baseName(src));
    return static_cast<bool>(platform::writeFileAtomic(dst, "small"));
  };
  site.settings.set("OptimizeJPEGimages", true);
  site.settings.set("JPEGquality", 70LL);
  site.put("p.jpg", "jpegjpegjp");
  // 10 bytes become 5, hence the 50 percent in the row.
  EXPECT_EQ(site.optimizeExisting("p.jpg", false), "small");
  EXPECT_EQ(site.lastCells(), (Cells{"site/p.jpg", "     5", "50"}));
  // Also into a folder the duplicate does not have yet.
  site.put("new/p.jpg", "jpegjpegjp");
  EXPECT_EQ(site.optimizeExisting("new/p.jpg", false), "small");

  // PNG optimization off: copied, "(cancelled)".
  site.put("q.png", "pngpng");
  EXPECT_EQ(site.optimizeExisting("q.png", false), "pngpng");
  EXPECT_EQ(site.lastCells(), (Cells{"site/q.png", "(cancelled)", " 0"}));

  // Quality 100: the JPEG stays as it is.
  site.settings.set("JPEGquality", 100LL);
  // The same file was "small" in the output until now, so this also shows that a plain copy
  // replaces an earlier optimized result. Its row has ordinary zero figures and no "(cancelled)".
  EXPECT_EQ(site.optimizeExisting("p.jpg", false), "jpegjpegjp");
  EXPECT_EQ(site.lastCells(), (Cells{"site/p.jpg", "     0", " 0"}));
  // Only the two optimized JPEGs reached the tool; the PNG and the JPEG at quality 100 were
  // settled before it was called.
  EXPECT_EQ(calls.size(), 2u);
}

// An image's text is never read: what a page written as read counts is
// none of its figures, whichever option sends pages past the text steps.
TEST(Images, SaveTheirFileLessTheirCopyUnderEveryOption) {
  Site site;
  site.run.tools.OptimizeJPEG_PNG = [](const std::string&, const std::string& dst, std::string&,
                                       platform::TaskSpreader*, std::stop_token) {
    return static_cast<bool>(platform::writeFileAtomic(dst, "small"));
  };
  site.settings.set("OptimizePNGimages", true);
  site.put("p.png", "pngpngpngpng");
  for (bool onlyImages : {false, true}) {
    site.settings.set("OptimizeOnlyImages", onlyImages);
    // The run adds up over files, so both sums start again for each option; otherwise the second
    // round would find 14 and 24.
    site.run.totalSaved = site.run.bytesBefore = 0;
    EXPECT_EQ(site.optimizeExisting("p.png", false), "small");
    // 12 bytes less the 5 written is 7, and 7 of 12 is 58.3, shown as 58.
    EXPECT_EQ(site.lastCells(), (Cells{"site/p.png", "     7", "58"})) << onlyImages;
    EXPECT_EQ(site.run.totalSaved, 7);
    EXPECT_EQ(site.run.bytesBefore, 12);
  }
  // An excluded image counts its own size too.
  site.settings.set("ExcludedFolders", std::string("p.png"));
  site.run.bytesBefore = 0;
  site.optimizeExisting("p.png", false);
  EXPECT_EQ(site.lastCells()[1], "(excluded)");
  EXPECT_EQ(site.run.bytesBefore, 12);
}

TEST(Images, AnImageKeptForAReasonSaysWhyInItsRow) {
  Site site;
  // The real tools are used here, because the reasons in the rows come from their reading of the
  // JPEG data. The quality stays below 100 so that the images are not simply passed over.
  site.run.tools = OptimizeModule::builtInTools(site.settings);
  site.settings.set("OptimizeJPEGimages", true);
  site.settings.set("JPEGquality", 60LL);
  const std::string photo =
      images::testing::writeJpeg(64, 48, 3, images::testing::photoPixels(64, 48, 3), 95);
  // Half of a valid JPEG: it starts properly, so the damage shows only once the data runs out. The
  // output must then be the source byte for byte.
  const std::string cut = photo.substr(0, photo.size() / 2);
  site.put("cut.jpg", cut);
  EXPECT_EQ(site.optimizeExisting("cut.jpg", false), cut);
  EXPECT_EQ(site.lastCells(), (Cells{"site/cut.jpg", "(damaged: the JPEG data ends early)", " 0"}));
  // The name says JPEG but the content does not; the content decides.
  site.put("gif.jpg", "GIF89a.....");
  EXPECT_EQ(site.optimizeExisting("gif.jpg", false), "GIF89a.....");
  EXPECT_EQ(site.lastCells(), (Cells{"site/gif.jpg", "(unreadable: not JPEG data)", " 0"}));
  EXPECT_EQ(site.run.totalSaved, 0);
}

// Every file below folder, by its path there.
std::set<std::string> filesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.insert(std::filesystem::relative(e.path(), folder).string());
  return files;
}

// An image that may be ahead of its turn is optimized before it waits for
// its turn; it is written, and logged, only when the turn comes, and
// nothing of it is left when the turn never comes.
TEST(Images, AnImageAheadOfItsTurnIsOptimizedFirstAndWrittenOnlyInItsTurn) {
  Site site;
  std::vector<std::string> events;
  site.run.tools.OptimizeJPEG_PNG = [&](const std::string& src, const std::string& dst, std::string&,
                                        platform::TaskSpreader*, std::stop_token) {
    events.push_back("optimized");
    std::string data;
    platform::readFile(src, data);
    // Keeping the first four bytes makes each output tell which version of the source it came
    // from: "firs" or "seco".
    return static_cast<bool>(platform::writeFileAtomic(dst, data.substr(0, 4)));
  };
  site.settings.set("OptimizePNGimages", true);
  site.put("q.png", "firstfirst");
  // Runs before writeTurn is set, to leave an earlier output and row that a refused turn must not
  // touch.
  ASSERT_EQ(site.optimizeExisting("q.png", false), "firs");
  const std::size_t rows = site.observer.rows.size();

  bool turnComes = false;
  // Returning false means the turn never comes. The callback reads turnComes by reference, so
  // changing the variable later is enough to let the file through.
  site.run.writeTurn = [&] {
    events.push_back("turn");
    return turnComes;
  };
  site.put("q.png", "secondsecond");
  events.clear();
  EXPECT_EQ(site.optimizeExisting("q.png", false), "firs");
  EXPECT_EQ(events, (std::vector<std::string>{"optimized", "turn"}));
  // The optimizing has been done by now, yet it leaves no row and the old output stands.
  EXPECT_EQ(site.observer.rows.size(), rows);
  EXPECT_EQ(filesBelow(site.out), (std::set<std::string>{"site/q.png"})) << "no part file is left";

  turnComes = true;
  events.clear();
  EXPECT_EQ(site.optimizeExisting("q.png", false), "seco");
  EXPECT_EQ(events, (std::vector<std::string>{"optimized", "turn"}));
  // 12 bytes become 4: 8 saved, which is 66.7 percent, shown as 67.
  EXPECT_EQ(site.lastCells(), (Cells{"site/q.png", "     8", "67"}));
  EXPECT_EQ(filesBelow(site.out), (std::set<std::string>{"site/q.png"}));
}

TEST(Images, AConvertedPngReplacesItsOutputThroughATemporaryFile) {
  Site site;
  int round = 0;
  site.run.tools.OptimizeJPEG_PNG = [&](const std::string& src, const std::string& dst,
                                        std::string&, platform::TaskSpreader*, std::stop_token) {
    ++round;
    std::string data;
    platform::readFile(src, data);
    return static_cast<bool>(platform::writeFileAtomic(dst, data.substr(0, data.size() / 2)));
  };
  site.run.tools.PNGHasMask = [](const std::string&) { return std::optional<bool>(false); };
  site.settings.set("OptimizePNGimages", true);
  site.settings.set("ConvertPNG", true);
  site.put("c.png", "12345678");
  // The first pass leaves "1234" and the second halves that to "12". Had the second pass read the
  // source again, the result would be "1234".
  EXPECT_EQ(site.optimizeExisting("c.png", false), "12");  // halved twice, same name
  EXPECT_EQ(round, 2);
  std::vector<std::string> names;
  platform::listDirectory(site.out + "site", names);
  // The intermediate file must be gone, and the converted image keeps its .png name.
  EXPECT_EQ(names, (std::vector<std::string>{"c.png"}));
}

TEST(ReferenceCopy, SizeModeSkipsUnchangedFilesAndRefreshesAfterTheWrite) {
  Site site;
  const std::string backup = site.tmp.path() + "prefs/Trimora Backup/";
  platform::makeDirectories(backup);
  site.places.backupRoot = backup;
  site.places.backupFolder = backup + "site/";
  site.places.smartHandlingOn = true;
  site.places.totalLevels = 3;
  site.settings.set("FileSize", true);

  // There is no reference copy yet, so the page is optimized and its source, not its output, is
  // stored for the next comparison.
  site.optimize("a/b/p.html", "one\r\r");
  EXPECT_EQ(site.observer.rows.size(), 1u);
  std::string copy;
  ASSERT_TRUE(platform::readFile(backup + "site/a/b/p.html", copy));  // parents made
  EXPECT_EQ(copy, "one\r\r");

  // Only sizes are compared: "two" and "one" with their returns both have 5 bytes, so the changed
  // text goes unnoticed, no row is added and the old output stays.
  site.optimize("a/b/p.html", "two\r\r");  // same size: left alone
  EXPECT_EQ(site.observer.rows.size(), 1u);
  EXPECT_EQ(site.output("a/b/p.html"), "one\r");

  // Two bytes longer than the copy, so it is optimized again.
  site.optimize("a/b/p.html", "three\r\r");
  EXPECT_EQ(site.observer.rows.size(), 2u);
  EXPECT_EQ(site.output("a/b/p.html"), "three\r");

  // The copy follows only a page that was written.
  platform::makeDirectories(site.out + "site/q.html");
  site.optimize("q.html", "x");
  EXPECT_FALSE(platform::exists(backup + "site/q.html"));

  // Deeper than the walk: neither compared nor copied.
  site.places.totalLevels = 1;
  site.optimize("a/b/c/r.html", "x");
  EXPECT_FALSE(platform::exists(backup + "site/a/b/c/r.html"));

  // The File scope never compares.
  site.places.scope = RunScope::File;
  site.optimize("a/b/p.html", "three\r\r");
  // One row each for the first page, its longer version, the failed q.html, the deep r.html and
  // this last page, which has the same size as its copy and is optimized all the same.
  EXPECT_EQ(site.observer.rows.size(), 5u);
}

TEST(OutputFile, TheLastFileIsRemembered) {
  Site site;
  site.optimize("m.html", "<meta charset=macintosh>");
  EXPECT_TRUE(site.run.lastUseMacCode);
  EXPECT_EQ(site.run.lastPageName, "m.html");
  EXPECT_EQ(site.run.lastOptFile, site.out + "site/m.html");
  // The flag belongs to the last file alone: a page in another character set clears what the one
  // before had set.
  site.optimize("u.html", "<meta charset=utf-8>");
  EXPECT_FALSE(site.run.lastUseMacCode);
}

TEST(OutputFile, CharacterSetDecidesMacText) {
  // ISO-8859-1 counts as Mac text just as macintosh does. Letter case does not matter, the
  // declaration need not stand in a tag, and a page that declares nothing is not Mac text.
  EXPECT_TRUE(OM::DeclaresMacCode("<meta charset=ISO-8859-1>"));
  EXPECT_TRUE(OM::DeclaresMacCode("CHARSET=MACINTOSH"));
  EXPECT_FALSE(OM::DeclaresMacCode("charset=utf-8"));
  EXPECT_FALSE(OM::DeclaresMacCode("no declaration"));
}

}  // namespace
}  // namespace trimora
