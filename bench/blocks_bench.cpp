// Separation and recombination of big pages made of many small blocks of
// every kind. Prints the time per size; the time per byte should stay flat.
//   blocks_bench [megabytes...]   (default: 1 5 10)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "rerozovar/BlockProtection.h"

namespace {

// Whole units are appended until the page reaches the wanted size, so the result is slightly
// larger than asked. The paired unit holds one block of each kind with its closing tag. The
// unpaired one has an opening script tag inside a script string, so openings and closings do not
// match.
std::string makePage(std::size_t bytes, bool paired) {
  const std::string unit = paired ?
      "<p class=\"c\">Some text 4% and 2?</p>\r"
      "<script type=\"text/javascript\">var a = 1 < 2;</script>\r"
      "<style type=\"text/css\">p { margin: 0 }</style>\r"
      "<pre>  keep\r  this</pre>\r"
      "<?php echo $a; ?>\r"
      "<% =b %>\r"
      "<server>s()</server><applet code=\"x\"></applet>"
      "<noop>n</noop><cfscript>c = 1;</cfscript>\r" :
      // Scripts that do not pair: the whole kind is turned back in place.
      "<p>t</p><script>a('<script>');</script><pre>x</pre>\r";
  std::string page = "<html><body>\r";
  // The loop stops at the first size at or above bytes, so it overshoots by less than one unit and
  // this reserve covers it.
  page.reserve(bytes + unit.size());
  while (page.size() < bytes) page += unit;
  page += "</body></html>\r";
  return page;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  // An argument that is not a number becomes 0 and gives a page of just the opening and closing
  // lines.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {1, 5, 10};

  std::printf("%9s %8s %10s %14s %16s %12s\n", "page", "MB", "blocks", "separation ms",
              "recombination ms", "ns per byte");
  for (bool paired : {true, false})
  for (std::size_t mb : sizes) {
    const std::string page = makePage(mb * 1024 * 1024, paired);
    // A new object for each page, so that the block counts and isCorrupt read below belong to this
    // page alone.
    trimora::PrepareHandling ph;

    auto t0 = std::chrono::steady_clock::now();
    const std::string marked = ph.Separation(page, "site/page.htm.asp", "", trimora::nullObserver());
    const double sep = msSince(t0);

    // Summed between the two timed calls, so that counting falls into neither measurement.
    std::size_t blocks = 0;
    for (const auto& s : ph.stores) blocks += s.blocks();

    t0 = std::chrono::steady_clock::now();
    const std::string back = ph.Recombination(marked);
    const double rec = msSince(t0);

    // isCorrupt has to be true for the unpaired page and false for the paired one. The block count
    // catches a separation that took nothing out, which would otherwise round trip trivially.
    if (back != page || ph.isCorrupt != !paired || blocks == 0) {
      std::fprintf(stderr, "round trip failed at %zu MB\n", mb);
      return 1;
    }
    // Milliseconds times 1e6 are nanoseconds: 10 ms in all for a page of 1,000,000 bytes prints
    // 10.00 ns per byte.
    std::printf("%9s %8zu %10zu %14.1f %16.1f %12.2f\n", paired ? "paired" : "unpaired", mb,
                blocks, sep, rec,
                (sep + rec) * 1e6 / static_cast<double>(page.size()));
  }
  return 0;
}
