#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace trimora::test {

// Settings with the named check boxes on and every other minifier option off.
inline Settings minifySettings(std::initializer_list<const char*> on) {
  Settings s;
  for (const char* n : {"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns", "AlsoTcode",
                        "AlsoNcode", "RemoveCommentsJS", "RemoveBlockCommentsJS",
                        "RemoveCSScomments"})
    s.set(n, false);
  for (const char* n : on) s.set(n, true);
  return s;
}

inline Settings layoutAllOn() {
  return minifySettings({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns"});
}

// Shows CR and TAB in failure messages.
inline std::string visible(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\r') o += "<CR>";
    else if (c == '\t') o += "<TAB>";
    else o += c;
  }
  return o;
}

// One example: a minifier's input on a page of the given name, and what it
// must give back with those settings.
struct MinifyCase {
  const char* name;
  Settings settings;
  const char* page;
  std::string in, out;
};

using Minifier = std::string (*)(std::string_view, std::string_view, const Settings&);

inline void expectCases(Minifier minify, std::span<const MinifyCase> cases) {
  for (const MinifyCase& c : cases)
    EXPECT_EQ(visible(minify(c.in, c.page, c.settings)), visible(c.out)) << c.name;
}

}  // namespace trimora::test
