// How the page optimizer's and the link check's time grows with the size of
// a page: pages made of one shape repeated (blank lines, tabs and returns,
// comments side by side, ...) go through the whole pipeline, or the link
// check of one page, with the default settings at two sizes, the larger
// four times the smaller. A pass that is linear takes about four times as
// long on the larger page; one that is quadratic, sixteen times.
//
//   scaling_bench [KILOBYTES] [SHAPE...]
//
// KILOBYTES is the smaller size (default 200). Prints, per shape, the
// processor time of both pages and their ratio.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "checkers/links/CheckLinksModule.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "settings/Settings.h"

using namespace trimora;

namespace {

struct Shape {
  const char* name;
  const char* page;  // the page's name: its kind
  std::string unit;  // repeated to the page's size
  bool links = false;  // the link check's shape, not the optimizer's
  std::string before = {}, after = {};  // around the repeated units
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"blank-lines", "a.html", "\r\n"},
      {"tabs-returns", "a.html", "\t\r"},
      {"blanks", "a.html", "    "},
      {"blank-tab-return", "a.html", " \t\r\n"},
      {"adjacent-comments", "a.html", "<!-- a -->"},
      {"comments-lines", "a.html", "<!-- a -->\n"},
      {"marker-comments", "a.html", "<!---->\n<!-- - -->"},
      {"hydrated-page", "a.html", "<!--[--><p>a</p>\n<!--]--> <!---->"},
      {"unclosed-comments", "a.html", "<!-- a "},
      {"comment-ends", "a.html", "<!-- a --!> b -- c --->\n"},
      {"unclosed-dashes", "a.html", "<!-- - -- --!"},
      {"inline-boxes", "a.html",
       "<style>.nav li{display:inline}#n,.c{display:inline-block}</style>\n<div class=\"c d\">a"
       "</div>\n<li id=n>b</li>\n<p style=\"display:inline\">c</p>\n"},
      {"kept-space-rules", "a.html",
       "<style>code,.k{white-space:pre}</style>\n<p>a  <code>b\n\n c</code></p>\n"},
      {"empty-elements", "a.html", "<b></b><p></p>"},
      {"optional-end-tags", "a.html", "<li>a</li>"},
      {"adjacent-end-tags", "a.html", "</p></li></td>"},
      {"breaks", "a.html", "<br> \r"},
      {"text-lt", "a.html", "a < b "},
      {"tags-lines", "a.html", "<div>\r\n</div>\r\n"},
      {"quoted-attributes", "a.html", "<a href=\"x\" class=\"y\">z</a>"},
      {"entities", "a.html", "&nbsp;&amp;&#8211;"},
      {"emails", "a.html", "a@b.com "},
      {"scripts", "a.html", "<script>x=1;</script>"},
      {"styles", "a.html", "<style>p{a:b}</style>"},
      {"server-blocks", "a.php", "<?php echo 1; ?>\n"},
      {"pre-blocks", "a.html", "<pre>a\n\n</pre>"},
      {"unclosed-tag", "a.html", "<a href=\"x "},
      {"script-lines", "a.js", "x = 1; // c\n"},
      {"style-lines", "a.css", "a { b : c } /* d */\n"},
      {"links-kept-comments", "a.html", "<!--[", true, "", "-->"},
      {"links-unended-names", "a.html", "name=", true, "<a href=\"#q\">q</a>"},
      {"links-unended-ids", "a.html", "id=&", true, "<a href=\"#q\">q</a>", ">"},
      {"links-named-with-blanks", "a.html",
       "<a href=\"#a b\">x</a><p id=\"c d\">" + std::string(200, 'x') + "\n", true},
      {"links-missing", "a.html", "<a href=\"gone/a.html\">x</a> <img src=\"Gone.png\">\n", true},
  };
  return all;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string repeat(const std::string& unit, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

// A web folder and its duplicate in a private temporary folder.
struct Place {
  platform::TempFolder tmp;
  RunPlaces places;
  Place() {
    places.webFolderPath = tmp.path() + "site/";
    places.webFolderName = "site";
    places.outputPath = tmp.path() + "out/";
    places.duplicatePath = places.outputPath + "site/";
    platform::makeDirectories(places.webFolderPath);
    platform::makeDirectories(places.duplicatePath);
    places.canonicalWebFolder = platform::canonicalPath(places.webFolderPath) + "/";
  }
};

// The least processor time of a few runs of the page through the pipeline
// (fewer when it is slow): other work on the machine only ever adds time.
double timePage(Place& at, const Settings& settings, const std::string& name,
                const std::string& page) {
  const std::string path = at.places.webFolderPath + name;
  platform::writeFileAtomic(path, page);
  double best = 1e100, total = 0;
  for (int run = 0; run < 7 && total < 3; ++run) {
    OptimizeRun r;
    r.places = &at.places;
    r.tools = OptimizeModule::builtInTools(settings, at.places.webFolderPath);
    const double t0 = cpuSeconds();
    OptimizeModule::OptimizeFile(settings, nullObserver(), r, path, page, name);
    const double t = cpuSeconds() - t0;
    best = std::min(best, t);
    total += t;
    if (r.SaveOptFileError) std::fprintf(stderr, "%s: %s\n", name.c_str(), r.errorMessage.c_str());
  }
  return best;
}

// The same for the link check of the page.
double timeLinkCheck(Place& at, const Settings& settings, const std::string& name,
                     const std::string& page) {
  const std::string path = at.places.webFolderPath + name;
  platform::writeFileAtomic(path, page);
  double best = 1e100, total = 0;
  for (int run = 0; run < 7 && total < 3; ++run) {
    links::CheckLinksModule module(
        links::LinkCheckRunContext{at.places.webFolderPath, "site", links::Scope::WebFolder, false});
    module.collectAllFiles(at.places.webFolderPath);
    const double t0 = cpuSeconds();
    const links::PageResult r = module.CheckLinks(path, page, name, settings, nullObserver());
    const double t = cpuSeconds() - t0;
    best = std::min(best, t);
    total += t;
    if (r.unexpectedError) std::fprintf(stderr, "%s: %s\n", name.c_str(), r.errorMessage.c_str());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long kb = argc > 1 ? std::atol(argv[1]) : 200;
  if (kb <= 0) {
    std::fprintf(stderr, "usage: scaling_bench [KILOBYTES] [SHAPE...]\n");
    return 2;
  }
  std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
  const Settings settings = Settings::defaults();
  Place at;
  const std::size_t small = static_cast<std::size_t>(kb) * 1024;
  std::printf("%-20s %10s %10s %7s\n", "shape", "1x (s)", "4x (s)", "ratio");
  for (const Shape& shape : shapes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), shape.name) == only.end()) continue;
    const auto time = shape.links ? timeLinkCheck : timePage;
    const double a = time(at, settings, shape.page, shape.before + repeat(shape.unit, small) + shape.after);
    const double b =
        time(at, settings, shape.page, shape.before + repeat(shape.unit, 4 * small) + shape.after);
    std::printf("%-20s %10.4f %10.4f %7.1f\n", shape.name, a, b, a > 0 ? b / a : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
