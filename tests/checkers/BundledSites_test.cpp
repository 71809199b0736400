// Sites as today's bundling generators write them, run through the real
// processing run with one and with eight workers: bundles and pages of one
// line that end without a line end.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "checkers/WholeRun.h"

namespace trimora {
namespace {

// The duplicates an optimize run with the settings leaves, on one worker
// and on eight.
std::vector<std::map<std::string, std::string>> optimizedOnOneAndEight(testing::Site& site,
                                                                       Settings s) {
  std::vector<std::map<std::string, std::string>> duplicates;
  for (int workers : {1, 8}) {
    s.set("WorkerThreads", static_cast<long long>(workers));
    duplicates.push_back(
        testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::Optimize)).duplicate);
  }
  return duplicates;
}

// The defaults, and every option that takes something away on as well.
std::vector<Settings> defaultAndRemovingAll() {
  Settings all = testing::runSettings();
  all.set("RemoveMacromediaComments", true);
  all.set("RemoveCSScomments", true);
  return {testing::runSettings(), all};
}

bool endsWithLineEnd(const std::string& s) {
  return !s.empty() && (s.back() == '\n' || s.back() == '\r');
}

std::size_t loneReturns(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) ++n;
  return n;
}

TEST(BundledSites, CopiesGainNoLineEndAtTheirEndAndNoLoneReturn) {
  const std::map<std::string, std::string> files = {
      {"assets/js/main.js",
       "\"use strict\";(self.webpackChunk=self.webpackChunk||[]).push([[1],{5:(e,t,n)=>{n.d(t,"
       "{A:()=>r})}}]);"},
      {"assets/js/runtime.js", "(()=>{var e={},r={};function t(o){var n=r[o];return n}})()}"},
      {"assets/js/chunk.js",
       "/*! For license information please see chunk.js.LICENSE.txt */\n"
       "(self.c=self.c||[]).push([[2],{7:e=>{e.exports={}}}]);\nfunction g(){return 1}"},
      {"assets/js/mapped.js", "f();\n//# sourceMappingURL=mapped.js.map"},
      {"assets/js/windows.js", "a();\r\nfunction f(){}"},
      {"assets/js/ends.js", "a();\nb()}\n"},
      {"assets/css/styles.css", ":root{--a:1}.b{c:d} /* last */"},
      // A page of one line: the line breaks the steps put in between two
      // meta tags and before an object are those of this system.
      {"index.html",
       "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"x\" content=\"y\"></head>"
       "<body><p>a</p><object data=\"m.swf\"><param name=\"q\" value=\"r\"></object></body></html>"},
  };
  testing::Site site;
  for (const auto& [rel, text] : files) site.file("Sites/Shop/" + rel, text);
  for (const Settings& s : defaultAndRemovingAll()) {
    for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
      for (const auto& [rel, text] : files) {
        const std::string& copy = duplicate.at("Shop/" + rel);
        if (rel != "index.html") EXPECT_LE(copy.size(), text.size()) << rel << "\n" << copy;
        EXPECT_EQ(endsWithLineEnd(copy), endsWithLineEnd(text)) << rel << "\n" << copy;
        EXPECT_EQ(loneReturns(copy), 0u) << rel << "\n" << copy;
      }
      // What the steps did still happened, with line feeds.
      EXPECT_NE(duplicate.at("Shop/index.html").find("\n<meta name=\"x\""), std::string::npos)
          << duplicate.at("Shop/index.html");
      EXPECT_EQ(duplicate.at("Shop/assets/js/mapped.js"), "f();");
    }
  }
}

}  // namespace
}  // namespace trimora
