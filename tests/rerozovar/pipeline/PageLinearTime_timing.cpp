#include <gtest/gtest.h>

#include <string>

#include "rerozovar/OptimizerTools.h"
#include "rerozovar/pipeline/PipelineHarness.h"
#include "rerozovar/steps/PageStyles.h"
#include "support/CpuTime.h"

namespace trimora {
namespace {

// Pages of one shape that a pass working byte by byte on a long run, or
// looking back over every tag it took out, takes quadratic time on: 2 MB
// of them then take minutes, the whole optimizer with the default
// settings well under a second.
TEST(PageLinearTime, OneShapePagesTakeLinearTime) {
  const struct {
    const char* name;
    std::string unit;
    std::string head, tail;  // around the run of units
  } cases[] = {
      {"blank lines", "\r\n"},
      {"tabs and returns", "\t\r"},
      {"blanks, tabs and returns", " \t\r\n"},
      {"comments side by side", "<!-- a -->"},
      {"comments on lines of their own", "<!-- a -->\n"},
      {"style sheets and elements that keep white space",
       "<style>.k, p .q { white-space: pre }</style><b class=\"q k\">  x  </b>\n"},
      {"links to style sheets", "<link rel=\"stylesheet\" href=\"a.css\">\n"},
      {"link starts that one far end closes", "<link", "",
       " rel=\"stylesheet\" href=\"a.css\">"},
      {"scripts written as empty elements", "<script src=\"a.js\"/>\n<p>a  b</p>"},
      {"script starts with a value that never ends", "<script src=\"a.js /><p>a  b</p>"},
      {"script tags that never end in a rendered root", "<script",
       "<html><body><div id=\"root\"><p>x</p></div>\n", ">\n</body></html>"},
  };
  for (const auto& c : cases) {
    testing::Site site;
    site.settings = Settings::defaults();
    site.run.tools = OptimizeModule::builtInTools(site.settings, site.web);
    std::string page = c.head;
    while (page.size() < 2 * 1024 * 1024) page += c.unit;
    page += c.tail;
    const double t = testing::cpuSecondsOf([&] { site.optimize("a.html", page); });
    EXPECT_LT(t, 5.0) << c.name << ": " << t << " s for 2 MB";
    EXPECT_FALSE(site.run.SaveOptFileError) << c.name;
  }
}

// A style element of 200,000 rules, each naming a class of its own.
TEST(PageLinearTime, StyleRulesOfManyClassesTakeLinearTime) {
  std::string css;
  for (int i = 0; i < 200000; ++i)
    css += ".c" + std::to_string((i * 7919) % 200000) + "{display:inline}\n";
  markup::PageStyles styles;
  const double t = testing::cpuSecondsOf([&] { markup::addStyleRules(css, styles); });
  EXPECT_LT(t, 5.0) << t << " s";
  EXPECT_EQ(styles.inlineBoxes.classes.size(), 200000u);
}

}  // namespace
}  // namespace trimora
