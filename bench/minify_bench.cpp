// Throughput of the code minifiers over the fixture corpus
// (tests/fixtures/minify), each file handled whole as a page of its kind.
//
//   minify_bench [corpus folder] [seconds per minifier]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "rerozovar/minify/OptimizeModule.h"
#include "text/Text.h"

namespace fs = std::filesystem;
using namespace trimora;

namespace {

// Times each minifier over corpus pages held in memory and prints its throughput. main sorts the
// files by extension into script, style and PHP pages and passes each list to measure with a
// lambda that binds the shared settings. A last step runs the two script passes on one page and on
// eight copies of it joined together, to show how time grows with size.
struct Page {
  std::string name, code;
};

Settings allOn() {
  Settings s;
  for (const char* n : {"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns", "RemoveCommentsJS",
                        "RemoveBlockCommentsJS", "RemoveCSScomments", "AlsoTcode", "AlsoNcode"})
    s.set(n, true);
  return s;
}

using Minifier = std::function<std::string(const std::string&, const std::string&)>;

void measure(const char* label, const std::vector<Page>& pages, const Minifier& f, double budget) {
  std::size_t bytes = 0;
  for (const Page& p : pages) bytes += p.code.size();
  // With no pages of a kind, no row is printed; the zero would otherwise reach the divisions
  // below.
  if (bytes == 0) return;
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  std::size_t done = 0, outBytes = 0;
  double secs = 0;
  // Whole passes over the pages repeat until the budget is spent, and the test comes last, so even
  // a budget of 0 gives one full pass.
  do {
    for (const Page& p : pages) outBytes += f(p.code, p.name).size();
    done += bytes;
    secs = std::chrono::duration<double>(clock::now() - start).count();
  } while (secs < budget);
  // With 2,000,000 bytes of pages and three passes in 1.5 s, done is 6,000,000 and the rate 4.0
  // MB/s.
  std::printf("%-22s %8.1f MB/s   (%zu KB corpus, output %.0f%% of input)\n", label,
              done / secs / 1e6, bytes / 1024, 100.0 * outBytes / done);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path corpus = argc > 1 ? fs::path(argv[1])
                             : fs::path(__FILE__).parent_path().parent_path() / "tests" /
                                   "fixtures" / "minify";
  const double budget = argc > 2 ? std::atof(argv[2]) : 1.0;
  std::vector<Page> js, css, php;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // check for script pages below reports it.
  for (const auto& e : fs::directory_iterator(corpus, ec)) {
    std::string raw;
    if (!platform::readFile(e.path().string(), raw)) continue;
    Page p{e.path().filename().string(), text::normalizeLineEnds(raw, "\r")};
    if (text::endsWithCI(p.name, ".js")) js.push_back(p);
    else if (text::endsWithCI(p.name, ".css")) css.push_back(p);
    else if (text::endsWithCI(p.name, ".php")) php.push_back(p);
  }
  if (js.empty()) {
    std::fprintf(stderr, "no corpus in %s\n", corpus.c_str());
    return 1;
  }
  // Small corpora are repeated into pages of about 256 KB so that the
  // figures measure the passes, not the per-call set-up.
  auto grow = [](std::vector<Page>& pages) {
    for (Page& p : pages) {
      std::string big;
      while (big.size() < 256 * 1024) big += p.code + "\r";
      p.code = std::move(big);
    }
  };
  grow(css);
  grow(php);

  const Settings s = allOn();
  std::printf("minifier throughput, all options on\n");
  measure("RemoveScriptComments", js, [&](const std::string& c, const std::string& n) {
    return OptimizeModule::RemoveScriptComments(c, n, s);
  }, budget);
  measure("OptimizeScript", js, [&](const std::string& c, const std::string& n) {
    return OptimizeModule::OptimizeScript(c, n, s);
  }, budget);
  measure("OptimizeCSS", css, [&](const std::string& c, const std::string& n) {
    return OptimizeModule::OptimizeCSS(c, n, s);
  }, budget);
  measure("OptimizePHP", php, [&](const std::string& c, const std::string& n) {
    return OptimizeModule::OptimizePHP(c, n, s);
  }, budget);

  // Linear time: a page eight times larger takes about eight times longer.
  const Page* largest = &js.front();
  // The pointer stays valid because js is not changed after this point; on a tie the earlier page
  // is kept.
  for (const Page& p : js)
    if (p.code.size() > largest->code.size()) largest = &p;
  std::vector<Page> one{{"big.js", largest->code}}, eight{{"big.js", ""}};
  for (int k = 0; k < 8; ++k) eight[0].code += one[0].code;
  // Gives the rate from the fastest of five runs, since other work on the machine can only add
  // time. Linear passes show about the same MB/s for both pages.
  auto rate = [&](const std::vector<Page>& pages) {
    double best = 1e9;
    for (int r = 0; r < 5; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      OptimizeModule::OptimizeScript(
          OptimizeModule::RemoveScriptComments(pages[0].code, "a.js", s), "a.js", s);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return pages[0].code.size() / best / 1e6;
  };
  std::printf("comments + script on one page: %.1f MB/s at %zu KB, %.1f MB/s at %zu KB\n",
              rate(one), one[0].code.size() / 1024, rate(eight), eight[0].code.size() / 1024);
  return 0;
}
