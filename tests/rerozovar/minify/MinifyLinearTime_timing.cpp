#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "rerozovar/minify/MinifyTestSupport.h"
#include "rerozovar/minify/OptimizeModule.h"
#include "rerozovar/steps/MarkupScan.h"
#include "support/CpuTime.h"

namespace trimora {
namespace {

std::string repeat(const std::string& unit, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

// Inputs that would make a search-from-the-start or rescanning pass
// quadratic: on 4 MB of them such a pass needs minutes, a linear one well
// under a second. (How the time grows with the size is measured by the
// minifier benchmark; ratios of small timings depend too much on the
// processor caches to be checked here.)
TEST(MinifyLinearTime, PathologicalInputsScaleLinearly) {
  Settings s = test::minifySettings({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns",
                                     "AlsoTcode", "AlsoNcode", "RemoveCommentsJS",
                                     "RemoveBlockCommentsJS", "RemoveCSScomments"});
  using Fn = std::function<std::string(const std::string&)>;
  struct Case {
    const char* name;
    std::string unit;
    Fn run;
  };
  const Fn script = [&](const std::string& c) { return OptimizeModule::OptimizeScript(c, "a.js", s); };
  const Fn css = [&](const std::string& c) { return OptimizeModule::OptimizeCSS(c, "a.css", s); };
  // A PHP page's code is what follows its "<?php".
  const Fn php = [&](const std::string& c) {
    return OptimizeModule::OptimizePHP("<?php\r" + c, "a.php", s);
  };
  const Fn comments = [&](const std::string& c) {
    return OptimizeModule::RemoveScriptComments("<?php\r" + c, "a.php", s);
  };
  // The markup steps' scan of a PHP page: where each piece of server code ends.
  const Fn scan = [](const std::string& c) {
    markup::ScanOptions o;
    o.inlineCode = true;
    return std::to_string(markup::MarkupScan(c, o).raw().size());
  };
  const Case cases[] = {
      {"slashes on one line", "x++ / ", script},
      {"braces and blanks", "{   }\r}\r  \r\t\t;  =  ", script},
      {"hashes", "#abc #ffffff; #", css},
      {"calc and strings", "a{b:calc(1px + 2px);c:\"x\"} ", css},
      {"echo without semicolon", "echo \"\\n\" $ma ", php},
      {"implode without dollar", "implode(\"\\t\") ", php},
      {"line comments", "x(); // c\r\t# d\r", comments},
      {"slash runs", "a //////// b\r", comments},
      {"server code with comments never closed", "<?php /* ?>x", scan},
      {"server code after a heredoc", "<?php $a = <<<E\r?><?php \"?>\" ?>", scan},
      {"heredocs holding closers", "$a = <<<E\r?> EX\r  E;  # c\r", php},
      {"server code with heredocs", "<?php $a = <<<'E'\r?>\rE; ?><p>", scan},
      {"comments holding server code", "<!-- <?php '-->' ?> <", scan},
      {"elements keeping their space", "<t xml:space=preserve> <t> a </t>\r", scan},
      {"elements keeping their space, closed", "<t xml:space='preserve'> a </t> <t>", scan},
  };
  for (const Case& c : cases) {
    const std::string big = repeat(c.unit, 4 * 1024 * 1024);
    const double t = testing::cpuSecondsOf([&] { c.run(big); });
    EXPECT_LT(t, 5.0) << c.name << ": " << t << " s for 4 MB";
  }
}

}  // namespace
}  // namespace trimora
