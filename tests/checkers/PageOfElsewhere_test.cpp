// A page of no web folder, chosen on its own, through the real run: the
// optimizer and the tag checker give its images the sizes of the pictures
// beside it, never those of the web folder's pictures of the same names.

#include <gtest/gtest.h>

#include <string>

#include "checkers/WholeRun.h"
#include "rerozovar/images/ImageTestSupport.h"

namespace trimora {
namespace {

namespace it = images::testing;

TEST(PageOfElsewhere, GetsTheSizesOfThePicturesBesideIt) {
  testing::Site site;
  const std::string page = "<html><body><p>an   offer</p><img src=\"img/logo.png\"></body></html>";
  const std::string elsewhere = site.file("Downloads/offer.html", page);
  site.file("Downloads/img/logo.png", it::greyPng(3, 4));
  const std::string own = site.file("Sites/Shop/offer.html", page);
  site.file("Sites/Shop/img/logo.png", it::greyPng(5, 6));
  Settings s = testing::runSettings();
  s.set("AddWHAttributesToOpt", true);
  s.set("AddMissingWHAttributes", true);
  s.set("AddMissingAltAttributes", false);

  const struct {
    const char* name;
    std::string chosen;
    const char* row;     // its row's label
    const char* output;  // where its copy lands in the output folder
    const char* sizes;
  } cases[] = {
      {"of no web folder", elsewhere, "offer.html*", "offer.html", " width=3 height=4"},
      {"of the web folder", own, "Shop/offer.html", "Shop/offer.html", " width=5 height=6"},
  };
  for (const auto& c : cases)
    for (const RunFunction function : {RunFunction::Optimize, RunFunction::CheckTags}) {
      SCOPED_TRACE(std::string(c.name) + (function == RunFunction::Optimize ? ", optimize" : ", check tags"));
      RunInput input = testing::webFolderRun(site, function);
      input.scope = RunScope::File;
      input.chosenFile = c.chosen;
      const auto r = testing::runWhole(site, s, input);
      EXPECT_EQ(r.ending, RunEndReport::Ending::Finished);
      ASSERT_FALSE(r.rows.empty());
      EXPECT_EQ(r.rows.front().cells.at(0), c.row);
      ASSERT_EQ(r.duplicate.count(c.output), 1u);
      EXPECT_NE(r.duplicate.at(c.output).find("<img src=\"img/logo.png\"" + std::string(c.sizes) + ">"),
                std::string::npos)
          << r.duplicate.at(c.output);
    }
}

}  // namespace
}  // namespace trimora
