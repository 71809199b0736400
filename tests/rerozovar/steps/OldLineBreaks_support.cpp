// The line-break and markup-space passes as they were first written: one
// replace-all pass after another, each change followed by a fresh scan.
// Kept to check that the faster passes write the same bytes; remove once
// that is settled.
#include "rerozovar/steps/OldLineBreaks.h"

#include <memory>
#include <string>

#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora::markup::old {

namespace {

using text::npos;
// The text of a step and its scan, kept while passes change nothing.
class Work {
 public:
  explicit Work(std::string_view t) : s_(t) {}
  std::string& text() { return s_; }
  const MarkupScan& scan() {
    if (!scan_) scan_ = std::make_unique<MarkupScan>(s_, ScanOptions{});
    return *scan_;
  }
  void replace(std::string next) {
    if (next.size() == s_.size() && next == s_) return;
    scan_.reset();
    s_ = std::move(next);
  }

 private:
  std::string s_;
  std::unique_ptr<MarkupScan> scan_;
};

// One replace-all pass outside raw spans; `accept(scan, hit)` may refuse.
template <class Accept>
void pass(Work& w, std::string_view find, std::string_view repl, Accept accept,
          bool ignoreCase = false) {
  const std::string& s = w.text();
  const bool any = ignoreCase ? text::contains(s, find) : text::containsBytes(s, find);
  if (!any) return;
  const MarkupScan& scan = w.scan();
  w.replace(replaceWhere(s, find, repl, scan, ignoreCase,
                         [&](std::size_t hit) { return accept(scan, hit); }));
}

void pass(Work& w, std::string_view find, std::string_view repl) {
  pass(w, find, repl, [](const MarkupScan&, std::size_t) { return true; });
}

// The white space [b, e) of a match renders nothing.
auto silentAt(std::size_t offB, std::size_t offE) {
  return [=](const MarkupScan& scan, std::size_t hit) {
    return scan.whiteSpaceIsSilent(hit + offB, hit + offE);
  };
}

bool startsWithAny(std::string_view s, std::size_t at, std::initializer_list<std::string_view> l) {
  for (std::string_view p : l)
    if (s.compare(at, p.size(), p) == 0) return true;
  return false;
}

// Returns the all-returns passes keep after inline elements and before
// anchors, images, inputs and tables, as the page was always written.
bool returnIsKept(std::string_view s, std::size_t gt, std::size_t lt) {
  auto endsWith = [&](std::string_view e) {
    return gt + 1 >= e.size() && s.compare(gt + 1 - e.size(), e.size(), e) == 0;
  };
  if (lt == gt + 2 &&
      (endsWith("a>") || endsWith("span>") || endsWith("nobr>") || endsWith("A>") ||
       endsWith("SPAN>") || endsWith("NOBR>") || startsWithAny(s, lt, {"<a", "<A"})))
    return true;
  return startsWithAny(s, lt, {"<img", "<IMG", "<input", "<INPUT", "<table", "<TABLE"});
}

// `times` passes of CR CR -> CR at once: a run of n CRs outside raw spans
// keeps ceil(n / 2^times).
void halveReturnRuns(Work& w, int times) {
  const std::string& s = w.text();
  if (!text::containsBytes(s, "\r\r")) return;
  const MarkupScan& scan = w.scan();
  std::string out;
  out.reserve(s.size());
  const std::size_t unit = std::size_t{1} << times;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\r') {
      out += s[i++];
      continue;
    }
    std::size_t e = i;
    while (e < s.size() && s[e] == '\r') ++e;
    if (e - i >= 2 && scan.editable(i, e))
      out.append((e - i + unit - 1) / unit, '\r');
    else
      out.append(s, i, e - i);
    i = e;
  }
  w.replace(std::move(out));
}

void spacePasses(Work& w) {
  // Runs of blanks become one blank outside raw spans.
  const std::string& s = w.text();
  if (!text::containsBytes(s, "  ")) return;
  const MarkupScan& scan = w.scan();
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != ' ') {
      out += s[i++];
      continue;
    }
    std::size_t e = i;
    while (e < s.size() && s[e] == ' ') ++e;
    if (e - i >= 2 && scan.editable(i, i + 1))
      out += ' ';
    else
      out.append(s, i, e - i);
    i = e;
  }
  w.replace(std::move(out));
}

}  // namespace

std::string removeLineBreaks(std::string_view t, std::string_view pageName, bool allReturns,
                             bool removeSpace) {
  Work s(t);
  const bool templatePage = text::contains(pageName, ".tpl");
  // Blanks around line-break tags never show.
  for (std::string_view br : {"<BR>", "<br>", "<BR />", "<br />"}) {
    pass(s, " " + std::string(br), br);
    pass(s, std::string(br) + " ", br);
  }
  const bool allMode =
      allReturns && !text::contains(pageName, ".xml") && !text::contains(pageName, ".plist");
  if (allMode) {
    if (templatePage) {
      pass(s, "}\r", "}", silentAt(1, 2));
      pass(s, "}\r", "}", silentAt(1, 2));
      pass(s, ">\r{", ">{", silentAt(1, 2));
      pass(s, ">\r{", ">{", silentAt(1, 2));
      pass(s, "&nbsp;\r{", "&nbsp;{", silentAt(6, 7));
    }
    // Returns between tags.
    pass(s, ">\r<", "><", [&](const MarkupScan& scan, std::size_t hit) {
      return !returnIsKept(s.text(), hit, hit + 2) && scan.whiteSpaceIsSilent(hit + 1, hit + 2);
    });
    pass(s, ">\r\t<", "><", [&](const MarkupScan& scan, std::size_t hit) {
      return !returnIsKept(s.text(), hit, hit + 3) && scan.whiteSpaceIsSilent(hit + 1, hit + 3);
    });
    pass(s, ">\r <", "><", silentAt(1, 3));
    pass(s, "> \r <", "><", silentAt(1, 4));
    pass(s, " \r", " ");
    pass(s, "\r ", " ");
    pass(s, "\r</", "</", silentAt(0, 1));
    for (std::string_view tag : {"<br />", "<BR />", "<br>", "<BR>", "</p>", "</P>"})
      pass(s, std::string(tag) + "\r", tag);
  }
  pass(s, "\r\r", "\r");
  pass(s, "\r \r", "\r");
  pass(s, "\r\r", "\r");
  if (removeSpace && !text::contains(s.text(), "<csp:")) pass(s, "  ", " ");
  halveReturnRuns(s, 7);
  pass(s, "\r  \r", "\r");
  pass(s, "\r \r", "\r");
  auto tagStart = [](std::size_t off) {
    return [=](const MarkupScan& scan, std::size_t hit) {
      return scan.tagStartingAt(hit + off) != nullptr;
    };
  };
  pass(s, "><meta", ">\r<meta", tagStart(1));
  pass(s, "><META", ">\r<META", tagStart(1));
  if (templatePage) {
    for (std::string_view tag : {"<meta", "<META", "<input", "<INPUT", "<table", "<TABLE"})
      pass(s, "}" + std::string(tag), "}\r" + std::string(tag), tagStart(1));
  }
  pass(s, "\r<!DOCTYPE", "<!DOCTYPE", [](const MarkupScan&, std::size_t) { return true; }, true);
  return std::move(s.text());
}

std::string removeMarkupSpace(std::string_view t) {
  Work s(t);
  if (!text::contains(s.text(), "<csp:")) {
    spacePasses(s);
    pass(s, ">\r <", "><", silentAt(1, 3));
    pass(s, "> \r <", "><", silentAt(1, 4));
  } else {
    for (int n = 50; n >= 1; --n) {
      const std::string find = ">" + std::string(n, ' ') + "<";
      pass(s, find, "><", silentAt(1, 1 + n));
    }
  }
  pass(s, "/div> <div", "/div><div");
  pass(s, "/DIV> <DIV", "/DIV><DIV");
  return std::move(s.text());
}

}  // namespace trimora::markup::old
