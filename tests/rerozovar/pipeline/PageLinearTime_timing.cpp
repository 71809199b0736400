#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "rerozovar/OptimizerTools.h"
#include "rerozovar/pipeline/PipelineHarness.h"

namespace trimora {
namespace {

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Pages of one shape that a pass working byte by byte on a long run, or
// looking back over every tag it took out, takes quadratic time on: 2 MB
// of them then take minutes, the whole optimizer with the default
// settings well under a second.
TEST(PageLinearTime, OneShapePagesTakeLinearTime) {
  const struct {
    const char* name;
    std::string unit;
  } cases[] = {
      {"blank lines", "\r\n"},
      {"tabs and returns", "\t\r"},
      {"blanks, tabs and returns", " \t\r\n"},
      {"comments side by side", "<!-- a -->"},
      {"comments on lines of their own", "<!-- a -->\n"},
  };
  for (const auto& c : cases) {
    testing::Site site;
    site.settings = Settings::defaults();
    site.run.tools = OptimizeModule::builtInTools(site.settings, site.web);
    std::string page;
    while (page.size() < 2 * 1024 * 1024) page += c.unit;
    const double t0 = cpuSeconds();
    site.optimize("a.html", page);
    const double t = cpuSeconds() - t0;
    EXPECT_LT(t, 5.0) << c.name << ": " << t << " s for 2 MB";
    EXPECT_FALSE(site.run.SaveOptFileError) << c.name;
  }
}

}  // namespace
}  // namespace trimora
