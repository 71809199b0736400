// The bytes an optimize run says it saved, through the real run: every
// file's row gives its source's size less its copy's, and the run's total
// is the sum of the rows, for pages and pictures alike, whether only the
// pictures are optimized or everything is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkers/WholeRun.h"
#include "rerozovar/images/ImageTestSupport.h"

namespace trimora {
namespace {

namespace it = images::testing;

// Cell 1 of the row whose label is label.
std::string savedCell(const std::vector<LogListRow>& rows, const std::string& label) {
  for (const auto& row : rows)
    if (row.cells.at(0) == label) return row.cells.at(1);
  return "<no row>";
}

TEST(SavedBytes, EachRowIsSourceLessCopyAndTheTotalTheirSum) {
  testing::Site site;
  // A picture of four colours kept as full RGB, a photograph at quality 95,
  // and pages with waste white space.
  it::PngPicture flat;
  flat.width = 24, flat.height = 24, flat.colorType = 2;
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 24; ++x) {
      const std::uint8_t v = ((x / 6 + y / 6) % 4) * 60;
      flat.rows.insert(flat.rows.end(), {v, static_cast<std::uint8_t>(255 - v), 40});
    }
  site.file("Sites/Shop/img/flat.png", it::writePng(flat));
  site.file("Sites/Shop/img/photo.jpg", it::writeJpeg(64, 48, 3, it::photoPixels(64, 48, 3), 95));
  site.file("Sites/Shop/index.html", "<html>\n<body>\n\n<p>   Our   shop   </p>\n\n</body>\n</html>\n");
  site.file("Sites/Shop/css/site.css", "body  {\n  color :  red ;\n}\n\n\n");
  Settings s = testing::runSettings();
  s.set("JPEGquality", 60LL);

  // Each file, whether it is a page, under each setting of the option.
  const struct {
    const char* file;
    bool page;
  } files[] = {{"img/flat.png", false}, {"img/photo.jpg", false},
               {"index.html", true},    {"css/site.css", true}};
  for (bool onlyImages : {false, true}) {
    SCOPED_TRACE(onlyImages ? "only images" : "everything");
    s.set("OptimizeOnlyImages", onlyImages);
    const auto r = testing::runOnOneAndEight(site, s, RunFunction::Optimize);
    long long sum = 0, total = -1;
    for (const auto& row : r.rows)
      if (row.cells.at(0).rfind("Original Total Size", 0) == 0) total = std::stoll(row.cells.at(1));
    for (const auto& f : files) {
      SCOPED_TRACE(f.file);
      const std::string rel = f.file;
      const std::string cell = savedCell(r.rows, "Shop/" + rel);
      const long long source = static_cast<long long>(testing::Site::read(site.web + rel).size());
      const long long copy = static_cast<long long>(r.duplicate.at("Shop/" + rel).size());
      if (onlyImages && f.page) {
        // A page is copied as it was read, and its row says so.
        EXPECT_EQ(cell, "(cancelled)");
        EXPECT_EQ(copy, source);
        continue;
      }
      ASSERT_FALSE(cell.empty() || cell.front() == '(') << cell;
      const long long saved = std::stoll(cell);
      EXPECT_GT(saved, 0);
      EXPECT_EQ(saved, source - copy);
      sum += saved;
    }
    EXPECT_EQ(total, sum);
  }
}

}  // namespace
}  // namespace trimora
