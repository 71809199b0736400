// Property test over the page corpus: with every markup option on, the
// optimized page parses (HTML5 parser of tests/tools-html) to the same
// elements, attributes and rendered text as the original, apart from what
// the steps remove on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "rerozovar/OptimizerTools.h"
#include "rerozovar/pipeline/PipelineHarness.h"
#include "rerozovar/steps/RunSteps.h"

namespace fs = std::filesystem;

namespace trimora {
namespace {

const fs::path kPages = fs::path(TRIMORA_FIXTURES) / "pages";
const fs::path kTool = fs::path(TRIMORA_FIXTURES).parent_path() / "tools-html";

std::string slurp(const fs::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

void spit(const fs::path& p, const std::string& s) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
}

// Runs the comparison; returns its report, or "" when the pages agree. The
// report is written beside a. flag: "", "--minified" (code may differ) or
// "--qualified" (bare hosts of URL attributes gain their "/").
std::string compare(const fs::path& a, const fs::path& b, int& status, const char* flag = "") {
  const fs::path report = a.parent_path() / "compare.txt";
  const std::string cmd = "node '" + (kTool / "compare.js").string() + "' '" + a.string() +
                          "' '" + b.string() + "' " + flag + " > '" + report.string() + "' 2>&1";
  status = std::system(cmd.c_str());
  return slurp(report);
}

bool parserAvailable() {
  return fs::exists(kTool / "node_modules" / "parse5") &&
         std::system("node --version > /dev/null 2>&1") == 0;
}

TEST(PageCorpus, OptimizedPagesMeanWhatTheOriginalsMeant) {
  if (!parserAvailable())
    GTEST_SKIP() << "no HTML parser: run npm ci in " << kTool;
  const platform::TempFolder temp;
  const fs::path work = temp.path();
  const Settings settings = testing::allMarkupOptions();
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(kPages)) {
    const std::string name = entry.path().filename().string();
    const std::string page = slurp(entry.path());
    OptimizeRun run;
    const std::string out = testing::runMarkupSteps(page, name, settings, run);
    const fs::path a = work / ("orig-" + name), b = work / ("opt-" + name);
    spit(a, text::normalizeLineEnds(page, "\n"));
    spit(b, out);
    int status = 0;
    const std::string report = compare(a, b, status);
    EXPECT_EQ(status, 0) << name << ":\n" << report;
    ++pages;
  }
  EXPECT_GE(pages, 7);
}

// The whole optimizer with its own code minifiers and every option on: the
// markup of each page keeps its meaning (its scripts and styles are the
// minifiers' to check; server pages are code to an HTML parser).
TEST(PageCorpus, WholeOptimizerKeepsTheMarkupsMeaning) {
  if (!parserAvailable()) GTEST_SKIP() << "no HTML parser";
  const platform::TempFolder temp;
  const fs::path work = temp.path();
  for (const auto& entry : fs::directory_iterator(kPages)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".php") != std::string::npos) continue;
    testing::Site site;
    site.settings = Settings::defaults();
    const Settings options = testing::allMarkupOptions();
    for (const auto& [key, value] : options.values()) site.settings.set(key, value);
    site.settings.set("RemoveCSScomments", true);
    // Completed image attributes are additions on purpose, not tested here.
    site.settings.set("AddAltAttributesToOpt", false);
    site.settings.set("AddWHAttributesToOpt", false);
    site.run.tools = OptimizeModule::builtInTools(site.settings, site.web);
    const std::string page = slurp(entry.path());
    const std::string out = site.optimize(name, page);
    const fs::path a = work / ("orig-" + name), b = work / ("opt-" + name);
    spit(a, text::normalizeLineEnds(page, "\n"));
    spit(b, text::normalizeLineEnds(out, "\n"));
    int status = 0;
    const std::string report = compare(a, b, status, "--minified");
    EXPECT_EQ(status, 0) << name << ":\n" << report;
  }
}

// Random well-formed pages with every kind of white space between and inside
// their elements, and the shapes real sites hold (form feeds in text, "#"
// and a tab in preformatted text, scripts between inline elements, quoted
// URLs in text, encoded and empty links), through the whole optimizer with
// URL qualification on: none may change its meaning.
TEST(PageCorpus, RandomPagesMeanWhatTheyMeant) {
  if (!parserAvailable()) GTEST_SKIP() << "no HTML parser";
  const platform::TempFolder temp;
  const fs::path work = fs::path(temp.path()) / "pages";
  const std::string gen = "node '" + (kTool / "random_pages.js").string() + "' 20261216 40 '" +
                          work.string() + "'";
  ASSERT_EQ(std::system(gen.c_str()), 0);
  testing::Site site;
  site.settings = testing::allMarkupOptions();
  site.settings.set("QualifyURLs", true);
  for (int i = 0; i < 40; ++i) {
    const fs::path a = work / ("page-" + std::to_string(i) + ".html");
    const fs::path b = work / ("opt-" + std::to_string(i) + ".html");
    spit(b, site.optimize("page.html", slurp(a)));
    int status = 0;
    const std::string report = compare(a, b, status, "--qualified");
    EXPECT_EQ(status, 0) << a << ":\n" << report;
  }
}

// The comparison itself must see the faults the steps guard against.
TEST(PageCorpus, ComparisonSeesJoinedWordsAndChangedValues) {
  if (!parserAvailable()) GTEST_SKIP() << "no HTML parser";
  const platform::TempFolder temp;
  const fs::path work = temp.path();
  const struct {
    const char* a;
    const char* b;
  } broken[] = {
      {"<p><b>x</b>\n<i>y</i></p>", "<p><b>x</b><i>y</i></p>"},
      {"<input value=\"a  b\">", "<input value=\"a b\">"},
      {"<pre>a  b</pre>", "<pre>a b</pre>"},
      {"<a href=\"a b\">x</a>", "<a href=a b>x</a>"},
      {"<p>one\ftwo</p>", "<p>onetwo</p>"},
      {"<span>a</span><span>b</span>", "<span>a</span>\n<span>b</span>"},
  };
  for (const auto& c : broken) {
    spit(work / "a.html", c.a);
    spit(work / "b.html", c.b);
    int status = 0;
    compare(work / "a.html", work / "b.html", status);
    EXPECT_NE(status, 0) << c.a;
  }
}

}  // namespace
}  // namespace trimora
