#include "checkers/links/CheckLinksModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "checkers/links/LinkTestSupport.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/ListingFaults.h"

namespace trimora::links {
namespace {

using testing::linkSettings;
using testing::RecordingObserver;
using Rows = std::vector<std::string>;

const std::string kSite = std::string(TRIMORA_FIXTURES) + "/links/site";

struct SiteRun {
  CheckLinksModule module;
  explicit SiteRun(const std::string& root = kSite)
      : module(LinkCheckRunContext{root, "site", Scope::WebFolder, false}) {
    module.collectAllFiles(root);
  }
  Rows check(const std::string& rel, const Settings& s = linkSettings()) {
    std::string text;
    const std::string path = root() + "/" + rel;
    EXPECT_TRUE(platform::readFile(path, text)) << path;
    RecordingObserver obs;
    const PageResult r = module.CheckLinks(path, text, rel, s, obs);
    EXPECT_FALSE(r.unexpectedError);
    Rows out = obs.reportCells();
    for (const auto& row : obs.rows) EXPECT_EQ(row.cells.at(0), "site/" + rel);
    return out;
  }
  std::string root() const { return kSite; }
};

TEST(CheckLinks, MergesBrokenLinksPerPassInPassOrder) {
  SiteRun run;
  EXPECT_EQ(run.check("index.html"),
            (Rows{R"( Found 3 broken links:  href="missing.html")",
                  R"( Found 1 broken link:   src="missing.html")"}));
}

TEST(CheckLinks, ResolvesRelativeAndUpLevelLinksInTheFolderTree) {
  SiteRun run;
  // q.html, sub/q.html, ../q.html and ../../q.html all exist from a/b/;
  // three levels up leaves the web folder.
  EXPECT_EQ(run.check("a/b/p.html"), (Rows{R"( Found 1 broken link:   href="../../../q.html")"}));
  // The web folder holds q.html, but ../ from its top leaves it.
  EXPECT_EQ(run.check("up.html"), (Rows{R"( Found 1 broken link:   href="../q.html")"}));
}

TEST(CheckLinks, LooksUpRootRelativeDotAndQueryLinksOnDisk) {
  SiteRun run;
  // /q2.html and ./q2.html are missing where they point, though a/q2.html
  // exists elsewhere in the site; Q.html differs from q.html in case.
  EXPECT_EQ(run.check("a/b/resolve.html"),
            (Rows{R"( Found 1 broken link:   href="../b/sub/none.html")",
                  R"( Found 1 broken link:   href="./q2.html")",
                  R"( Found 1 broken link:   href="/q2.html")",
                  R"( Found 1 broken link:   href="Q.html")"}));
  Settings anyCase = linkSettings();
  anyCase.set("LinkCheckingCase", false);
  EXPECT_EQ(run.check("a/b/resolve.html", anyCase).size(), 3u);
}

TEST(CheckLinks, FindsAttributesWithAnySpacingQuotingAndCase) {
  SiteRun run;
  EXPECT_EQ(run.check("spacing.html"),
            (Rows{R"( Found 1 broken link:   href="nl.html")",
                  R"( Found 1 broken link:   href="single.html")",
                  R"( Found 1 broken link:   href="tab.html")",
                  R"( Found 1 broken link:   href="unq.html")",
                  R"( Found 1 broken link:   href="x.html")",
                  R"( Found 1 broken link:   src="y.gif")",
                  R"( Found 1 broken link:  .src="dot.gif")"}));
}

// Links are what a browser follows: attributes of real tags, their
// character references decoded, and those of the comments the page keeps;
// never script code, style rules, text areas or markup shown as text.
TEST(CheckLinks, OnlyRealTagsCarryLinks) {
  SiteRun run;
  EXPECT_EQ(run.check("falsealarms.html"),
            (Rows{R"( Found 1 broken link:   href="commented.html")",
                  R"( Found 1 broken link:   href="gone.html")",
                  R"( Found 1 broken link:   src="gone.gif")",
                  R"( Found 1 broken link:  .src="gone-over.gif")"}));
}

TEST(CheckLinks, ChecksAnchorsInThePageAndInTheTarget) {
  SiteRun run;
  // #top is never reported, in the page itself or in a target: a browser
  // goes to the top of the page. An anchor inside a comment of the target
  // counts. x#z names the file x (a page without an extension) and its
  // anchor z.
  EXPECT_EQ(run.check("anchors.html"), (Rows{R"( Found 1 broken link:   href="#nowhere")",
                                             R"( Found 1 broken link:   href="x#z")"}));
}

TEST(CheckLinks, SkipsExcludedAndMarkedPages) {
  SiteRun run;
  Settings s = linkSettings();
  s.set("ExcludedFolders", std::string("index.html\r"));
  EXPECT_TRUE(run.check("index.html", s).empty());
  EXPECT_TRUE(run.module.noHandling());
  s.set("ApplyOnlyToOptimizing", true);
  EXPECT_EQ(run.check("index.html", s).size(), 2u);

  RecordingObserver obs;
  const auto r = run.module.CheckLinks(kSite + "/x.php", "<?php $__FILE__=__FILE__; ?> <a href=\"no.html\">",
                                       "x.php", linkSettings(), obs);
  EXPECT_FALSE(r.checked);
  EXPECT_TRUE(obs.rows.empty());
  EXPECT_TRUE(obs.wheel.empty());  // only a checked page turns the busy wheel

  RecordingObserver checked;
  EXPECT_TRUE(run.module.CheckLinks(kSite + "/x.php", "<a href=\"no.html\">", "x.php", linkSettings(), checked)
                  .checked);
  EXPECT_EQ(checked.wheel, std::vector<bool>{true});  // until the run ends
}

// The comments that go before the links are read hide theirs; the links
// of those that stay (a mark keeps them, or they follow a letter) are
// checked like any other, to the end of one that never closes.
TEST(CheckLinks, OnlyTheLinksOfCommentsThatStayAreChecked) {
  SiteRun run;
  RecordingObserver obs;
  run.module.CheckLinks(
      kSite + "/c.html",
      "<p> <!-- <a href=\"gone.html\"> --> <!--[if IE]><a href=\"ie.html\"><![endif]-->\n"
      "<!-- Copyright <a href=\"copy-missing.html\"> <img src=\"q.html\"> -->\n"
      "<p>Text<!-- <a href=\"after-text.html\"> -->\n"
      "<!--[--><!----><!--]--><!-- #x <img src=\"index.html\"> -->\n"
      "<!-- [never closed <script>i.src = \"dot.gif\";</script> <img src=\"late.gif\">",
      "c.html", linkSettings(), obs);
  EXPECT_EQ(obs.reportCells(), (Rows{R"( Found 1 broken link:   href="after-text.html")",
                                     R"( Found 1 broken link:   href="copy-missing.html")",
                                     R"( Found 1 broken link:   href="ie.html")",
                                     R"( Found 1 broken link:   src="late.gif")",
                                     R"( Found 1 broken link:  .src="dot.gif")"}));
}

TEST(CheckLinks, NameOnlyLinksUseTheSiteFileList) {
  SiteRun run;
  RecordingObserver obs;
  // Template and editor links are looked for by name only; the name is the
  // last step of the path, whatever the anchor holds ("/[]" names a place).
  run.module.CheckLinks(kSite + "/t.html",
                        "<a href=\"_notes/q2.html\"> <a href=\"_notes/none.html\"> <a href=\"{x}/q.html\">"
                        "<a href=\"_notes/q2.html#/[]\"> <a href=\"{x}/none.html#/[]\">",
                        "t.html", linkSettings(), obs);
  EXPECT_EQ(obs.reportCells(), (Rows{R"( Found 1 broken link:   href="_notes/none.html")",
                                     R"( Found 1 broken link:   href="{x}/none.html#/[]")"}));
}

TEST(CheckLinks, VolumeNameCountsOnlyInAbsolutePaths) {
  SiteRun run;
  const std::string root = kSite.substr(1, kSite.find('/', 1) - 1);  // first folder of the path
  RecordingObserver obs;
  // Only the absolute path that starts with that folder is taken as a path
  // into the local disk; a relative name that holds it is an ordinary link.
  run.module.CheckLinks(kSite + "/v.html",
                        "<a href=\"/" + root + "/{x}/q.html\"> <a href=\"_n/" + root +
                            "/q.html\"> <a href=\"" + root + ".html\">",
                        "v.html", linkSettings(), obs);
  EXPECT_EQ(obs.reportCells(), (Rows{" Found 1 broken link:   href=\"/" + root + "/{x}/q.html\"",
                                     " Found 1 broken link:   href=\"" + root + ".html\""}));
}

TEST(CheckLinks, DecodesHexPairsBeforeTheLookup) {
  namespace fs = std::filesystem;
  const platform::TempFolder temp;
  const fs::path root = fs::path(temp.path()) / "site";
  fs::create_directories(root);
  ASSERT_TRUE(platform::writeFileAtomic((root / "my page.html").string(), "x"));
  CheckLinksModule module(LinkCheckRunContext{root.string(), "site", Scope::WebFolder, false});
  module.collectAllFiles(root.string());
  const std::string page = "<a href=\"my%20page.html\"> <a href=\"no%20page.html\">";
  Settings s = linkSettings();
  RecordingObserver off;
  module.CheckLinks((root / "p.html").string(), page + "<a href=\"x%2fy.html\">", "p.html", s, off);
  EXPECT_TRUE(off.rows.empty());  // undecoded: "%" makes them non-local
  // What was passed by is counted: the end of the run tells it.
  auto counted = module.takeCounters();
  EXPECT_EQ(counted.escapedLinks, 2u);
  EXPECT_EQ(counted.undecodedLinks, 1u);  // a small f is not among the decoded escapes
  s.set("DecodeHexPairs", true);
  RecordingObserver on;
  module.CheckLinks((root / "p.html").string(), page + "<a href=\"x%2fy.html\">", "p.html", s, on);
  EXPECT_EQ(on.reportCells(), (Rows{R"( Found 1 broken link:   href="no page.html")"}));
  counted = module.takeCounters();
  EXPECT_EQ(counted.escapedLinks, 0u);
  EXPECT_EQ(counted.undecodedLinks, 1u);
  fs::remove_all(root);
}

// A link to a name beyond ASCII is looked up as a server finds it: letter
// case ignored only in ASCII letters when the check ignores it, "%2F"
// never a folder, whatever the hexadecimal-pair setting; name-only links
// and anchors in pages of another character set by the same name.
TEST(CheckLinks, NamesBeyondAsciiAreLookedUpAsTheServerFindsThem) {
  namespace fs = std::filesystem;
  const platform::TempFolder temp;
  const fs::path root = fs::path(temp.path()) / "site";
  fs::create_directories(root / "sub");
  fs::create_directories(root / "_notes");
  for (const char* f : {"caf\xC3\xA9.html", "sub/\xC3\xA9t\xC3\xA9.html", "_notes/r\xC3\xA9sum\xC3\xA9.txt"})
    ASSERT_TRUE(platform::writeFileAtomic((root / f).string(), "x"));
  // A target in Latin-1 whose anchor is spelt in its own set.
  ASSERT_TRUE(platform::writeFileAtomic((root / "latin.html").string(),
                                        "<meta charset=\"iso-8859-1\"><p id=\"\xE9t\xE9\">"));
  CheckLinksModule module(LinkCheckRunContext{root.string(), "site", Scope::WebFolder, false});
  module.collectAllFiles(root.string());
  const std::string page =
      "<a href=\"CAF\xC3\xA9.html\"> <a href=\"caf\xC3\x89.html\"> <a href=\"sub%2F\xC3\xA9t\xC3\xA9.html\">"
      " <a href=\"_notes/r%C3%A9sum%C3%A9.txt\"> <a href=\"_notes/r\xC3\xA9sum\xC3\xA9-x.txt\">"
      " <a href=\"latin.html#%C3%A9t%C3%A9\"> <a href=\"latin.html#\xC3\xA9t\xC3\xA9-x\">"
      "<script>img.src = \"sub/\xC3\xA9t\xC3\xA9-x.gif\";</script>";
  const struct {
    bool caseSensitive, decodeHexPairs;
    Rows rows;
  } cases[] = {
      {true, false, {" Found 1 broken link:   href=\"_notes/r\xC3\xA9sum\xC3\xA9-x.txt\"",
                     " Found 1 broken link:   href=\"caf\xC3\x89.html\"",
                     " Found 1 broken link:   href=\"CAF\xC3\xA9.html\"",
                     " Found 1 broken link:   href=\"latin.html#\xC3\xA9t\xC3\xA9-x\"",
                     " Found 1 broken link:   href=\"sub%2F\xC3\xA9t\xC3\xA9.html\"",
                     " Found 1 broken link:  .src=\"sub/\xC3\xA9t\xC3\xA9-x.gif\""}},
      // É is not é, in any letter case; C is c when case is ignored.
      {false, true, {" Found 1 broken link:   href=\"_notes/r\xC3\xA9sum\xC3\xA9-x.txt\"",
                     " Found 1 broken link:   href=\"caf\xC3\x89.html\"",
                     " Found 1 broken link:   href=\"latin.html#\xC3\xA9t\xC3\xA9-x\"",
                     " Found 1 broken link:   href=\"sub%2F\xC3\xA9t\xC3\xA9.html\"",
                     " Found 1 broken link:  .src=\"sub/\xC3\xA9t\xC3\xA9-x.gif\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caseSensitive);
    Settings s = linkSettings();
    s.set("LinkCheckingCase", c.caseSensitive);
    s.set("DecodeHexPairs", c.decodeHexPairs);
    RecordingObserver obs;
    module.CheckLinks((root / "p.html").string(), page, "p.html", s, obs);
    EXPECT_EQ(obs.reportCells(), c.rows);
  }
}

TEST(CheckLinks, SiteWalkListsFileNamesAndNeverFollowsFolderLinks) {
  namespace fs = std::filesystem;
  const platform::TempFolder temp;
  const fs::path root = fs::path(temp.path()) / "site";
  fs::remove_all(root);
  fs::create_directories(root / "images");
  ASSERT_TRUE(platform::writeFileAtomic((root / "index.html").string(), "x"));
  ASSERT_TRUE(platform::writeFileAtomic((root / "images/logo.gif").string(), "x"));
  ASSERT_TRUE(platform::writeFileAtomic((root / "about.html").string(), "x"));
  fs::create_directory_symlink(root, root / "images/loop");
  fs::create_symlink(root / "about.html", root / "images/alias.html");
  SiteFileList list;
  const auto r = list.collectAllFiles(root.string());
  EXPECT_EQ(list.text(), "\rabout.html\ralias.html\rlogo.gif\rindex.html");
  EXPECT_EQ(r.files, 4u);
  // Whole file names only: logo.gif holds logo, and ends in ogo.gif.
  EXPECT_TRUE(list.containsFileName("logo.gif", true));
  EXPECT_FALSE(list.containsFileName("logo", true));
  EXPECT_FALSE(list.containsFileName("LOGO.GIF", true));
  EXPECT_TRUE(list.containsFileName("LOGO.GIF", false));
  EXPECT_FALSE(list.containsFileName("ogo.gif", false));
  EXPECT_TRUE(list.containsFileName("", true));  // a link ending in "/"

  std::stop_source stop;
  stop.request_stop();
  SiteFileList none;
  EXPECT_TRUE(none.collectAllFiles(root.string(), stop.get_token()).stopped);
  EXPECT_EQ(none.text(), "");
  fs::remove_all(root);
}

// However deep the folders are nested, their files are in the list; a
// folder that cannot be read is named among the walk's errors.
TEST(CheckLinks, SiteWalkGoesAllTheWayDownAndNamesWhatItCouldNotRead) {
  namespace fs = std::filesystem;
  const platform::TempFolder temp;
  const fs::path root = fs::path(temp.path()) / "site";
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "d/";
  fs::create_directories(root / deep);
  fs::create_directories(root / "locked");
  ASSERT_TRUE(platform::writeFileAtomic((root / deep / "deep.html").string(), "x"));
  ASSERT_TRUE(platform::writeFileAtomic((root / "locked/in.html").string(), "x"));
  trimora::testing::ListingFaults faults;
  faults.fail((root / "locked").string() + "/", EACCES);
  SiteFileList list;
  const auto r = list.collectAllFiles(root.string());
  EXPECT_EQ(list.text(), "\rdeep.html");
  EXPECT_EQ(r.errors, std::vector<std::string>{"locked/ (" + std::string(std::strerror(EACCES)) + ")"});
}

TEST(CheckLinks, OddTargetsNeverEndThePage) {
  namespace fs = std::filesystem;
  const platform::TempFolder temp;
  const fs::path root = fs::path(temp.path()) / "site";
  fs::remove_all(root);
  fs::create_directories(root / "dir");
  ASSERT_TRUE(platform::writeFileAtomic((root / "locked.html").string(), "<a name=\"x\">"));
  fs::permissions(root / "locked.html", fs::perms::none);
  CheckLinksModule module(LinkCheckRunContext{root.string(), "site", Scope::WebFolder, false});
  module.collectAllFiles(root.string());
  RecordingObserver obs;
  const auto r = module.CheckLinks(
      (root / "p.html").string(),
      "<a href=\"dir/#x\"> <a href=\"locked.html#x\"> <a href=\"/dev/null#x\"> <a href=\"gone.html\">",
      "p.html", linkSettings(), obs);
  EXPECT_FALSE(r.unexpectedError);
  // A folder without an index page, or an unreadable file, gives no
  // verdict on the anchor; the checks after them still run.
  EXPECT_EQ(obs.reportCells(), (Rows{R"( Found 1 broken link:   href="/dev/null#x")",
                                     R"( Found 1 broken link:   href="gone.html")"}));
  fs::permissions(root / "locked.html", fs::perms::owner_all);
  fs::remove_all(root);
}

}  // namespace
}  // namespace trimora::links
