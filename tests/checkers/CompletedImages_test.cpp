// Pages whose image tags the optimizer and the tag checker complete,
// through the real run: only tags of the page's markup change, and every
// size written is the one the browser shows the picture at (turned by its
// EXIF orientation; none for a responsive image, whose src is only the
// fallback of the picture the browser chooses).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkers/WholeRun.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "rerozovar/images/Jpeg.h"

namespace trimora {
namespace {

namespace it = images::testing;

// A photograph of width x height pixels stored with the EXIF orientation
// given: browsers show it turned a quarter for 5 to 8.
std::string photo(std::uint32_t width, std::uint32_t height, int orientation) {
  return it::writeJpeg(width, height, 3, it::photoPixels(width, height, 3), 90,
                       {{0xE1, images::orientationExif(orientation)}});
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CompletedImages, OnlyTagsOfTheMarkupGetTheSizeTheBrowserShows) {
  testing::Site site;
  site.file("Sites/Shop/a.png", it::greyPng(30, 20));
  site.file("Sites/Shop/big.png", it::greyPng(600, 400));
  site.file("Sites/Shop/turned.jpg", photo(40, 10, 6));
  site.file("Sites/Shop/upright.jpg", photo(40, 10, 1));
  // Every page also has an image of its markup, which gets its size.
  const std::string sized = "<img src=\"a.png\">";
  const struct {
    const char* name;
    std::string page;
    std::vector<std::string> kept;  // stands in the copy as written
    const char* size;               // the only size the copy holds
  } cases[] = {
      {"a textarea's text", "<textarea><img src=\"a.png\"></textarea>" + sized,
       {"<textarea><img src=\"a.png\"></textarea>"}, "width=30 height=20"},
      {"a title's text", "<title>See <img src=\"a.png\"></title>" + sized,
       {"<title>See <img src=\"a.png\"></title>"}, "width=30 height=20"},
      {"shown markup", "<xmp><img src=\"a.png\"></xmp>" + sized, {"<xmp><img src=\"a.png\"></xmp>"},
       "width=30 height=20"},
      {"a comment", "<!-- <img src=\"a.png\"> -->" + sized, {}, "width=30 height=20"},
      {"a responsive image, shown 300 x 200",
       "<img src=\"a.png\" srcset=\"big.png 600w\" sizes=\"300px\">" + sized, {"srcset="},
       "width=30 height=20"},
      {"a picture that chooses its source",
       "<picture><source srcset=\"big.png\" media=\"(min-width: 800px)\"><img src=\"a.png\"></picture>" +
           sized,
       {"<source srcset="}, "width=30 height=20"},
      {"a photograph its EXIF data shows 10 x 40", "<img src=\"turned.jpg\">", {}, "width=10 height=40"},
      {"a photograph shown as stored", "<img src=\"upright.jpg\">", {}, "width=40 height=10"},
  };
  for (const RunFunction function : {RunFunction::Optimize, RunFunction::CheckTags}) {
    Settings s = testing::runSettings();
    s.set("AddWHAttributesToOpt", true);
    s.set("AddAltAttributesToOpt", true);
    s.set("AddMissingWHAttributes", true);
    s.set("AddMissingAltAttributes", true);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (function == RunFunction::Optimize ? ", optimize" : ", check tags"));
      site.file("Sites/Shop/index.html", "<html><head></head><body>" + c.page + "</body></html>");
      const auto r = testing::runWhole(site, s, testing::webFolderRun(site, function));
      ASSERT_EQ(r.duplicate.count("Shop/index.html"), 1u);
      const std::string& copy = r.duplicate.at("Shop/index.html");
      for (const std::string& kept : c.kept) EXPECT_NE(copy.find(kept), std::string::npos) << copy;
      EXPECT_EQ(occurrences(copy, " width="), 1u) << copy;
      EXPECT_NE(copy.find(c.size), std::string::npos) << copy;
    }
  }
}

TEST(CompletedImages, TheMissingAltReportCountsTagsOfTheMarkupOnly) {
  testing::Site site;
  site.file("Sites/Shop/index.html",
            "<html><body><textarea><img src=\"a.png\"></textarea><!-- <img src=\"b.png\"> -->"
            "<img src=\"c.png\"><area href=\"x.html\"></body></html>");
  Settings s = testing::runSettings();
  s.set("CheckAltAttributes", true);
  s.set("AddMissingAltAttributes", false);
  s.set("AddMissingWHAttributes", false);
  const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckTags));
  EXPECT_EQ(testing::pageReports(r, "Shop"),
            (testing::PageReports{{"index.html", " Found no alt attribute in    1 img tag"},
                                  {"index.html", " Found no alt attribute in    1 area tag"}}));
}

}  // namespace
}  // namespace trimora
