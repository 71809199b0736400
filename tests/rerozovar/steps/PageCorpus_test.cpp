// Property test over the page corpus: with every markup option on, the
// optimized page parses (HTML5 parser of tests/tools-html) to the same
// elements, attributes and rendered text as the original, apart from what
// the steps remove on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// One pair for the comparison. flag: "", "--minified" (code may differ) or
// "--qualified" (bare hosts of URL attributes gain their "/").
struct Pair {
  fs::path a, b;
  std::string flag;
};

// What the comparison found for one pair: status 0 when the pages agree,
// 1 when they differ, 2 when they could not be compared, -1 when no report
// came back at all (the report then holds the tool's whole output).
struct Verdict {
  int status = -1;
  std::string report;
};

// Compares every pair with one start of the tool; the list and the output
// are written into work.
std::vector<Verdict> compareAll(const std::vector<Pair>& pairs, const fs::path& work) {
  const fs::path list = work / "compare-list.txt", output = work / "compare.txt";
  std::string lines;
  for (const Pair& p : pairs) lines += p.a.string() + '\t' + p.b.string() + '\t' + p.flag + '\n';
  spit(list, lines);
  const std::string cmd = "node '" + (kTool / "compare.js").string() + "' --list '" +
                          list.string() + "' > '" + output.string() + "' 2>&1";
  const int exit = std::system(cmd.c_str());
  const std::string out = slurp(output);
  std::vector<Verdict> verdicts(pairs.size());
  Verdict* current = nullptr;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    std::size_t n = 0;
    int status = -1;
    if (exit == 0 && std::sscanf(line.c_str(), "### %zu %d", &n, &status) == 2 && n >= 1 &&
        n <= pairs.size()) {
      current = &verdicts[n - 1];
      current->status = status;
    } else if (current) {
      current->report += line + '\n';
    }
  }
  for (Verdict& v : verdicts)
    if (v.status == -1) v.report = "no report; compare.js exit " + std::to_string(exit) + ":\n" + out;
  return verdicts;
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
  std::vector<Pair> pairs;
  for (const auto& entry : fs::directory_iterator(kPages)) {
    const std::string name = entry.path().filename().string();
    const std::string page = slurp(entry.path());
    OptimizeRun run;
    const std::string out = testing::runMarkupSteps(page, name, settings, run);
    const fs::path a = work / ("orig-" + name), b = work / ("opt-" + name);
    spit(a, text::normalizeLineEnds(page, "\n"));
    spit(b, out);
    pairs.push_back({a, b, ""});
  }
  const std::vector<Verdict> verdicts = compareAll(pairs, work);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(verdicts[i].status, 0) << pairs[i].a.filename() << ":\n" << verdicts[i].report;
  EXPECT_GE(pairs.size(), 7u);
}

// The whole optimizer with its own code minifiers and every option on: the
// markup of each page keeps its meaning (its scripts and styles are the
// minifiers' to check; server pages are code to an HTML parser).
TEST(PageCorpus, WholeOptimizerKeepsTheMarkupsMeaning) {
  if (!parserAvailable()) GTEST_SKIP() << "no HTML parser";
  const platform::TempFolder temp;
  const fs::path work = temp.path();
  std::vector<Pair> pairs;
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
    pairs.push_back({a, b, "--minified"});
  }
  const std::vector<Verdict> verdicts = compareAll(pairs, work);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(verdicts[i].status, 0) << pairs[i].a.filename() << ":\n" << verdicts[i].report;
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
  std::vector<Pair> pairs;
  for (int i = 0; i < 40; ++i) {
    const fs::path a = work / ("page-" + std::to_string(i) + ".html");
    const fs::path b = work / ("opt-" + std::to_string(i) + ".html");
    spit(b, site.optimize("page.html", slurp(a)));
    pairs.push_back({a, b, "--qualified"});
  }
  const std::vector<Verdict> verdicts = compareAll(pairs, fs::path(temp.path()));
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(verdicts[i].status, 0) << pairs[i].a << ":\n" << verdicts[i].report;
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
  std::vector<Pair> pairs;
  for (const auto& c : broken) {
    const std::string n = std::to_string(pairs.size());
    pairs.push_back({work / ("a" + n + ".html"), work / ("b" + n + ".html"), ""});
    spit(pairs.back().a, c.a);
    spit(pairs.back().b, c.b);
  }
  const std::vector<Verdict> verdicts = compareAll(pairs, work);
  // Each seen as a difference (1), not as a pair the tool could not read.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(verdicts[i].status, 1) << broken[i].a << ":\n" << verdicts[i].report;
}

}  // namespace
}  // namespace trimora
