// Template comments, runs of blanks and tabs.
#include <algorithm>
#include <string>

#include "app/FileKinds.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A run of n tabs shortened as ten halvings would: ceil(n / 1024).
std::size_t wasteTabsLeft(std::size_t n) { return (n + 1023) / 1024; }

// The tab run [b, e) of t, judged by the bytes on either side of it in t.
void rewriteTabRun(Rewrite& w, std::string_view t, std::size_t b, std::size_t e, bool allTabs) {
  if (!allTabs) {
    const std::size_t left = wasteTabsLeft(e - b);
    if (e - b > left) w.erase(b + left, e - b - left);
    return;
  }
  // After the line end that PHP takes with its "?>", the run stands right
  // against the code's output.
  const bool afterWord = b > 0 && (!isBlankByte(t[b - 1]) || followsLineEndTakenByPhp(t, b));
  const bool betweenWords = afterWord && e < t.size() && !isBlankByte(t[e]);
  if (betweenWords)
    w.replace(b, e - b, " ");
  else
    w.erase(b, e - b);
}

std::size_t runEnd(std::string_view t, std::size_t i, char c) {
  while (i < t.size() && t[i] == c) ++i;
  return i;
}

// Code of a store or a code page: tabs in code and comments, as the code's
// lexer reads them; a literal (a string, a template, a regular expression)
// and code the lexer could not read keep theirs.
void rewriteTabsInCode(Rewrite& w, std::string_view t, bool allTabs, std::string_view pageName) {
  const std::string mask = minify::lexCode(t, minify::Role::Any, pageName).mask;
  auto loose = [&](std::size_t k) { return mask[k] == minify::kCode || mask[k] == minify::kComment; };
  for (std::size_t i = t.find('\t'); i != npos; i = t.find('\t', i)) {
    std::size_t e = i;
    while (e < t.size() && t[e] == '\t' && loose(e)) ++e;
    if (e > i) rewriteTabRun(w, t, i, e, allTabs);
    i = std::max(e, i + 1);
  }
}

}  // namespace

void removeTemplateComments(std::string& text, bool removeComments, TextWork& work) {
  if (removeComments) {
    const std::string_view t = text;
    Rewrite w(t, work);
    std::size_t p = text::findBytes(t, "{*");
    while (p != npos) {
      // The star of "{*" may close it too: "{*}" is a whole comment.
      const std::size_t q = text::findBytes(t, "*}", p + 1);
      if (q == npos) break;  // no later "{*" has an end either
      w.erase(p, q + 2 - p);
      p = text::findBytes(t, "{*", q + 2);
    }
    w.finish(text, false);
    // Every pair of returns halved, wherever it stands, but for the line
    // end PHP takes after its code, which is the code's.
    const std::string_view h = text;
    Rewrite halve(h, work);
    for (std::size_t r = text::findBytes(h, "\r\r"); r != npos;) {
      if (lineEndTakenByPhpAt(h, r) != 0) {
        r = text::findBytes(h, "\r\r", r + 1);
        continue;
      }
      halve.erase(r + 1, 1);
      r = text::findBytes(h, "\r\r", r + 2);
    }
    halve.finish(text, false);
  }
  replaceOutsideRawIn(text, "{ ", "{", ScanOptions{}, work, true);
  replaceOutsideRawIn(text, " }", "}", ScanOptions{}, work, true);
}

void collapseSpaceRuns(std::string& text, std::string_view pageName, TextWork& work) {
  const std::string_view t = text;
  std::size_t i = text::findBytes(t, "  ");
  if (i != npos) {
    const MarkupScan& scan = work.scan(t, ScanOptions{});
    Rewrite w(t, work);
    // Each find lands on the first blank of a run: the byte before it is
    // no blank, or the find would have landed there.
    while (i != npos) {
      const std::size_t e = runEnd(t, i, ' ');
      if (scan.editable(i, i + 1)) w.replace(i, e - i, " ");
      i = text::findBytes(t, "  ", e);
    }
    w.finish(text, true);
  }
  if (FileKinds::nameHas(pageName, ".cf")) {
    replaceOutsideRawIn(text, " = \"", "=\"", ScanOptions{}, work, true);
    replaceOutsideRawIn(text, "= \"", "=\"", ScanOptions{}, work, true);
  }
}

namespace {

// The blanks left of a run of n before "<" by the passes of a page that
// could not be protected: for k = 50, 50, 49, ... 2 in turn, a run of k
// or more loses k - 1 (only its last k blanks meet the "<").
std::size_t blanksLeftBeforeTag(std::size_t n) {
  auto pass = [&n](std::size_t k) {
    if (n >= k) n -= k - 1;
  };
  pass(50);
  for (std::size_t k = 50; k >= 2; --k) pass(k);
  return n;
}

}  // namespace

std::string removeWasteSpaceFromCopy(std::string_view copy) {
  // The page is read as a page that was never cut: its scripts, styles,
  // server code, preformatted text and text areas are raw, and a block
  // that is never closed is raw up to the end of the page.
  const MarkupScan scan(copy, ScanOptions{.inlineCode = true});
  const std::vector<Span>& raw = scan.raw();
  std::string out;
  out.reserve(copy.size());
  std::size_t at = 0;
  auto markup = [&](std::size_t end) {
    // Ten halvings of every run of tabs and of returns, then one tab
    // before each return dropped, then the blanks before a tag: each run
    // ends as these passes, done one after another, leave it.
    while (at < end) {
      const char c = copy[at];
      const std::size_t e = std::min(runEnd(copy, at, c), end);
      if (c == '\t' || c == '\r') {
        std::size_t left = wasteTabsLeft(e - at);
        if (c == '\t' && e < end && copy[e] == '\r') --left;
        out.append(left, c);
      } else if (c == ' ' && e < copy.size() && copy[e] == '<') {
        out.append(blanksLeftBeforeTag(e - at), ' ');
      } else {
        out.append(copy.substr(at, e - at));
      }
      at = e;
    }
  };
  for (const Span& s : raw) {
    if (s.begin > at) markup(s.begin);
    if (s.end > at) {
      out.append(copy.substr(std::max(at, s.begin), s.end - std::max(at, s.begin)));
      at = s.end;
    }
  }
  markup(copy.size());
  return out;
}

void removeTabs(std::string& text, bool allTabs, std::string_view pageName,
                const ScanOptions& options, TextWork& work) {
  const std::string_view t = text;
  std::size_t i = t.find('\t');
  if (i == npos) return;
  Rewrite w(t, work);
  if (options.wholeCode) {
    rewriteTabsInCode(w, t, allTabs, pageName);
    w.finish(text, false);
    return;
  }
  const MarkupScan& scan = work.scan(t, options);
  while (i != npos) {
    const std::size_t e = runEnd(t, i, '\t');
    if (scan.editable(i, i + 1)) rewriteTabRun(w, t, i, e, allTabs);
    i = t.find('\t', e);
  }
  w.finish(text, true);
}

void removeTabsInCode(std::string& code, bool allTabs, std::string_view pageName,
                      TextWork& work) {
  if (code.find('\t') == npos) return;
  const std::string_view t = code;
  Rewrite w(t, work);
  rewriteTabsInCode(w, t, allTabs, pageName);
  w.finish(code, false);
}

std::string removeTemplateComments(std::string_view t, bool removeComments) {
  return onCopy(t,
                [&](std::string& s, TextWork& w) { removeTemplateComments(s, removeComments, w); });
}

std::string collapseSpaceRuns(std::string_view t, std::string_view pageName) {
  return onCopy(t, [&](std::string& s, TextWork& w) { collapseSpaceRuns(s, pageName, w); });
}

std::string removeTabs(std::string_view t, bool allTabs, std::string_view pageName,
                       const ScanOptions& options) {
  return onCopy(t, [&](std::string& s, TextWork& w) {
    removeTabs(s, allTabs, pageName, options, w);
  });
}

std::string removeTabsInCode(std::string_view t, bool allTabs, std::string_view pageName) {
  return onCopy(t,
                [&](std::string& s, TextWork& w) { removeTabsInCode(s, allTabs, pageName, w); });
}

}  // namespace trimora::markup
