// Property test of the link checker: random pages whose real links point at
// files that exist or not, spelt in every way a browser accepts (and in
// comments that the page keeps), among link-like text that no browser
// follows (script and style code, comments that go, escaped markup, text
// areas). Exactly the real links to
// missing files are reported, each as often as it occurs.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "checkers/links/CheckLinksModule.h"
#include "checkers/links/LinkTestSupport.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::links {
namespace {

using Counts = std::map<std::string, long>;  // "href=name" -> occurrences

struct PageMaker {
  std::mt19937 rng;
  explicit PageMaker(unsigned seed) : rng(seed) {}

  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
  template <typename T>
  const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

  // A name as an attribute may spell it: with references for some of its
  // characters, blanks around it, in any quotes the value allows.
  std::string spell(const std::string& name) {
    std::string v;
    for (char c : name) {
      switch (below(8)) {
        case 0: v += "&#" + std::to_string(static_cast<int>(c)) + ";"; break;
        case 1: {
          char hex[8];
          std::snprintf(hex, sizeof hex, "&#x%X;", static_cast<unsigned>(c));
          v += hex;
          break;
        }
        default: v += c;
      }
    }
    if (below(4) == 0) v = " " + v + "\t";
    const std::string q = pick(std::vector<std::string>{"\"", "'", ""});
    if (q.empty() && (v.find(' ') != std::string::npos || v.find('\t') != std::string::npos ||
                      v.find('&') != std::string::npos))
      return "\"" + v + "\"";
    return q + v + q;
  }
  std::string attr(const std::string& a) {
    std::string name = below(3) == 0 ? std::string(1, static_cast<char>(a[0] - 32)) + a.substr(1) : a;
    return " " + name + pick(std::vector<std::string>{"=", " = ", "=\n"});
  }
};

// Files that exist; links to the others are broken.
const std::vector<std::string> kExisting = {"index.html", "web--browse.html", "a.gif", "s.js", "sub/p.html"};
const std::vector<std::string> kMissing = {"gone.html", "lost--page.html", "no.gif", "none.js"};

std::string makePage(PageMaker& m, Counts& expected) {
  std::string page = "<html><head><title>href=\"" + m.pick(kMissing) + "\" a\fb</title>\n";
  auto link = [&](const char* pass, const std::string& name) {
    if (std::find(kMissing.begin(), kMissing.end(), name) != kMissing.end())
      ++expected[std::string(pass) + "=" + name];
  };
  for (int piece = 0; piece < 24; ++piece) {
    const bool real = m.below(2) == 0;
    const std::string name = m.below(2) ? m.pick(kExisting) : m.pick(kMissing);
    const std::string decoy = m.pick(kMissing);
    if (real) {
      switch (m.below(8)) {
        case 0: page += "<a" + m.attr("href") + m.spell(name) + ">x</a> "; link("href", name); break;
        case 1: page += "<img alt=\"\"" + m.attr("src") + m.spell(name) + "> "; link("src", name); break;
        case 2: page += "<link rel=stylesheet" + m.attr("href") + m.spell(name) + ">\n"; link("href", name); break;
        case 3: page += "<script" + m.attr("src") + m.spell(name) + "></script>"; link("src", name); break;
        case 4: page += "<a href=\"\">this page</a> <a href=''>again</a> "; break;
        case 5: page += "<script>img.src = \"" + name + "\";</script>"; link(".src", name); break;
        case 6: page += "<pre><a href=\"" + name + "\">in pre</a></pre>"; link("href", name); break;
        // A comment the page keeps is read like its markup.
        case 7: page += " <!-- Copyright <a href=\"" + name + "\"> --> "; link("href", name); break;
      }
      continue;
    }
    switch (m.below(8)) {
      case 0: page += "<script>var href = a[i].getAttribute(\"href\"); x.href = \"" + decoy + "\";</script>"; break;
      case 1: page += "<script>s = '<a href=\"" + decoy + "\"> <img src=\"" + decoy + "\">';</script>"; break;
      case 2: page += "<style>a[href=\"" + decoy + "\"] { color: red }</style>"; break;
      case 3: page += " <!-- <a href=\"" + decoy + "\"> --> "; break;  // a comment that goes
      case 4: page += "<p>&lt;img src=&quot;" + decoy + "&quot;&gt; &lt;a href=\"" + decoy + "\"&gt;</p>"; break;
      case 5: page += "<pre>x\t#\thref=\"" + decoy + "\" url = \"https://example.com\"</pre>"; break;
      case 6: page += "<textarea><a href=\"" + decoy + "\"></textarea>"; break;
      case 7: page += "<p><span>a</span><script>x()</script><span>b</span> one\ftwo</p>"; break;
    }
  }
  return page + "</body></html>\n";
}

Counts reported(const std::vector<LogListRow>& rows) {
  static const std::regex entry(R"re(^ Found (\d+) broken links?: +(href|src|\.src)="(.*)"$)re");
  Counts got;
  for (const LogListRow& row : rows) {
    std::smatch m;
    const std::string& cell = row.cells.at(1);
    if (!std::regex_match(cell, m, entry)) {
      ADD_FAILURE() << "unexpected row: " << cell;
      continue;
    }
    got[m[2].str() + "=" + m[3].str()] += std::stol(m[1].str());
  }
  return got;
}

TEST(LinkCheckProperty, ExactlyTheRealBrokenLinksAreReported) {
  platform::TempFolder tmp;
  const std::string root = tmp.path() + "site";
  for (const std::string& f : kExisting) {
    platform::makeDirectories(platform::parentPath(root + "/" + f));
    ASSERT_TRUE(platform::writeFileAtomic(root + "/" + f, "x"));
  }
  CheckLinksModule module(LinkCheckRunContext{root, "site", Scope::WebFolder, false});
  module.collectAllFiles(root);
  PageMaker maker(20260521);
  for (int i = 0; i < 60; ++i) {
    Counts expected;
    const std::string page = makePage(maker, expected);
    testing::RecordingObserver obs;
    const PageResult r = module.CheckLinks(root + "/p.html", page, "p.html", testing::linkSettings(), obs);
    ASSERT_FALSE(r.unexpectedError);
    EXPECT_EQ(reported(obs.rows), expected) << page;
  }
}

}  // namespace
}  // namespace trimora::links
