// The step as it was first written (src/rerozovar/steps/SpaceTabs.cpp), for the
// comparison tests of OldSteps.h.
// Template comments, runs of blanks and tabs.
#include <string>

#include "rerozovar/BlockProtection.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "rerozovar/steps/OldSteps.h"
#include "text/Text.h"

namespace trimora::markup::old {

namespace {

using text::npos;

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A run of n tabs shortened as ten halvings would: ceil(n / 1024).
std::size_t wasteTabsLeft(std::size_t n) { return (n + 1023) / 1024; }

// Tabs of [b, e) of t appended to out; `prev` / `next` are the bytes on
// either side of each run, judged in the original text.
void appendTabRun(std::string& out, std::string_view t, std::size_t b, std::size_t e,
                  bool allTabs) {
  if (!allTabs) {
    out.append(wasteTabsLeft(e - b), '\t');
    return;
  }
  const bool afterWord = b > 0 && (!isBlankByte(t[b - 1]) || followsLineEndTakenByPhp(t, b));
  const bool betweenWords = afterWord && e < t.size() && !isBlankByte(t[e]);
  if (betweenWords) out += ' ';
}

}  // namespace

std::string removeTemplateComments(std::string_view t, bool removeComments) {
  std::string s(t);
  if (removeComments) {
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    std::size_t p = s.find("{*");
    while (p != npos) {
      // The star of "{*" may close it too: "{*}" is a whole comment.
      const std::size_t q = s.find("*}", p + 1);
      if (q == npos) break;  // no later "{*" has an end either
      out.append(s, copied, p - copied);
      copied = q + 2;
      p = s.find("{*", copied);
    }
    out.append(s, copied, npos);
    // Pairs of returns halved, but not one that begins with the line end
    // PHP takes after its code.
    s.clear();
    for (std::size_t i = 0; i < out.size();) {
      const bool pair = out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\r';
      s += out[i];
      i += pair && lineEndTakenByPhpAt(out, i) == 0 ? 2 : 1;
    }
  }
  s = replaceOutsideRaw(s, "{ ", "{", ScanOptions{});
  return replaceOutsideRaw(s, " }", "}", ScanOptions{});
}

std::string collapseSpaceRuns(std::string_view t, std::string_view pageName) {
  std::string out;
  if (text::containsBytes(t, "  ")) {
    const MarkupScan scan(t, ScanOptions{});
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i] != ' ') {
        out += t[i++];
        continue;
      }
      std::size_t e = i;
      while (e < t.size() && t[e] == ' ') ++e;
      if (e - i >= 2 && scan.editable(i, i + 1))
        out += ' ';
      else
        out.append(t.substr(i, e - i));
      i = e;
    }
  } else {
    out.assign(t);
  }
  if (text::contains(pageName, ".cf")) {
    out = replaceOutsideRaw(out, " = \"", "=\"", ScanOptions{});
    out = replaceOutsideRaw(out, "= \"", "=\"", ScanOptions{});
  }
  return out;
}

std::string removeTabs(std::string_view t, bool allTabs, std::string_view pageName,
                       const ScanOptions& options) {
  if (t.find('\t') == npos) return std::string(t);
  if (options.wholeCode) return removeTabsInCode(t, allTabs, pageName);
  const MarkupScan scan(t, options);
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '\t') {
      out += t[i++];
      continue;
    }
    std::size_t e = i;
    while (e < t.size() && t[e] == '\t') ++e;
    if (scan.editable(i, i + 1))
      appendTabRun(out, t, i, e, allTabs);
    else
      out.append(t.substr(i, e - i));
    i = e;
  }
  return out;
}

std::string removeTabsInCode(std::string_view t, bool allTabs, std::string_view pageName) {
  if (t.find('\t') == npos) return std::string(t);
  // Tabs of code and comments go as in markup; those of literals, and of
  // code the lexer cannot read, stay.
  const std::string mask = minify::lexCode(t, minify::Role::Any, pageName).mask;
  auto loose = [&](std::size_t k) { return mask[k] == minify::kCode || mask[k] == minify::kComment; };
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '\t' || !loose(i)) {
      out += t[i++];
      continue;
    }
    std::size_t e = i;
    while (e < t.size() && t[e] == '\t' && loose(e)) ++e;
    appendTabRun(out, t, i, e, allTabs);
    i = e;
  }
  return out;
}

}  // namespace trimora::markup::old
