#pragma once
#include <initializer_list>
#include <string>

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

inline const char* const kLayoutAll[] = {"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns"};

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

}  // namespace trimora::test
