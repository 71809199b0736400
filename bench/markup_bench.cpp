// Times the markup steps of the page optimizer, one by one, on the pages
// of a folder (default: the test page corpus) repeated into one big page,
// and on the same page ten times larger, to show that each step is linear.
//
//   markup_bench [FOLDER] [MEGABYTES]
//
// Every markup option is on. Prints one line per step: the step, MB/s on
// the big page, and the ratio of the times for the 10x page and the page.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "platform/Files.h"
#include "rerozovar/PageJob.h"
#include "rerozovar/steps/Steps.h"
#include "text/Text.h"

namespace fs = std::filesystem;
using namespace trimora;

namespace {

struct Step {
  const char* name;
  PageStep run;
};

const Step kSteps[] = {
    {"EncodeEmailAddresses", &OptimizeModule::EncodeEmailAddresses},
    {"ReplaceFixedEntities", &OptimizeModule::ReplaceFixedEntities},
    {"RemoveEditorTags", &OptimizeModule::RemoveEditorTags},
    {"RemoveHTMLComments", &OptimizeModule::RemoveHTMLComments},
    {"CompactStyleAttributes", &OptimizeModule::CompactStyleAttributes},
    {"PageIsXHTML", &OptimizeModule::PageIsXHTML},
    {"RemoveQuotationMarks", &OptimizeModule::RemoveQuotationMarks},
    {"CollapseSpaceRuns", &OptimizeModule::CollapseSpaceRuns},
    {"RemoveTabs", &OptimizeModule::RemoveTabs},
    {"TidyTagSpacing", &OptimizeModule::TidyTagSpacing},
    {"RemoveEndTags", &OptimizeModule::RemoveEndTags},
    {"RemoveLineBreaks", &OptimizeModule::RemoveLineBreaks},
    {"RemoveMarkupSpace", &OptimizeModule::RemoveMarkupSpace},
    {"RemoveEmptyElements", &OptimizeModule::RemoveEmptyElements},
};

Settings allOn() {
  Settings s;
  for (const char* n : {"EncodeEmail", "RemoveRedundantTags", "RemoveCommentsHTML",
                        "RemoveMacromediaComments", "RemoveSpace", "RemoveQuotes", "AllTabs",
                        "RemoveOptionalEndTags", "RemoveReturns", "AllReturns"})
    s.set(n, true);
  return s;
}

// Times of every step over one page, the page going from step to step.
std::vector<double> timeSteps(const std::string& page, std::size_t& sizeAfter) {
  const Settings settings = allOn();
  OptimizeRun run;
  PageJob job(settings, nullObserver(), run);
  job.PageName = "bench.html";
  job.text = job.blocks.Separation(page, "", job.PageName, nullObserver());
  job.isSeparated = true;
  std::vector<double> times;
  for (const Step& s : kSteps) {
    const auto t0 = std::chrono::steady_clock::now();
    s.run(job);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  sizeAfter = job.blocks.Recombination(job.text).size();
  if (job.isCorrupt()) std::fprintf(stderr, "blocks not protected: %s\n", job.blocks.problem.c_str());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/pages";
  const double megabytes = argc > 2 ? std::atof(argv[2]) : 2.0;
  std::string corpus;
  for (const auto& e : fs::directory_iterator(folder)) {
    // Server pages and XHTML pages do not go through every step.
    if (!e.is_regular_file() || e.path().extension() == ".php" ||
        e.path().filename().string().find("xhtml") != std::string::npos)
      continue;
    std::string data;
    if (!platform::readFile(e.path().string(), data)) continue;
    // Body content only, so that the pages can stand one after the other.
    corpus += text::normalizeLineEnds(data, "\r");
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "no pages in %s\n", folder.c_str());
    return 1;
  }
  std::string page;
  while (page.size() < megabytes * 1e6) page += corpus;
  std::string big;
  for (int i = 0; i < 10; ++i) big += page;
  std::size_t after = 0, afterBig = 0;
  const auto small = timeSteps(page, after);
  const auto large = timeSteps(big, afterBig);
  double total = 0;
  std::printf("%-24s %10s %8s\n", "step", "MB/s", "10x time");
  for (std::size_t i = 0; i < small.size(); ++i) {
    total += large[i];
    std::printf("%-24s %10.1f %8.1f\n", kSteps[i].name, big.size() / 1e6 / large[i],
                large[i] / small[i]);
  }
  std::printf("all markup steps: %.1f MB/s on %.1f MB, saved %.1f%%\n", big.size() / 1e6 / total,
              big.size() / 1e6, 100.0 * (1.0 - double(afterBig) / double(big.size())));
  return 0;
}
