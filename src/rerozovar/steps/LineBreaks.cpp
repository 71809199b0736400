// Line breaks, the last blank passes and empty elements. A line break or
// blank between two pieces of inline content renders as a space, so the
// passes that join lines do so only where the white space shows nothing:
// in the head, or next to a block-level or unseen element.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// The text of a step and its scan, kept while passes change nothing. A
// step whose passes only join or split lines between tags (see
// MarkupScan::applyEdits) moves its scan along with the text instead of
// lexing every changed text again.
class Work {
 public:
  explicit Work(std::string_view t, bool movesScan = false) : s_(t), movesScan_(movesScan) {}
  std::string& text() { return s_; }
  const MarkupScan& scan() {
    if (!scan_) scan_ = std::make_unique<MarkupScan>(s_, ScanOptions{});
    return *scan_;
  }
  // The buffer for a pass's new text; its bytes are the pass's to write.
  std::string& next() {
    next_.clear();
    next_.reserve(s_.size() + 64);
    return next_;
  }
  // The edit list of a pass, emptied.
  std::vector<TextEdit>& edits() {
    edits_.clear();
    return edits_;
  }
  // Takes next() as the text; `edits` made it of the text before.
  void take(const std::vector<TextEdit>& edits) {
    if (edits.empty()) return;
    std::swap(s_, next_);
    if (!scan_) return;
    if (movesScan_)
      scan_->applyEdits(edits);
    else
      scan_.reset();
  }

 private:
  std::string s_;
  std::string next_;
  std::unique_ptr<MarkupScan> scan_;
  std::vector<TextEdit> edits_;
  bool movesScan_;
};

// Finds `needle` from `from` by its least common byte: most needles here
// begin with a blank, a return or a ">", which a page is full of.
class Finder {
 public:
  explicit Finder(std::string_view needle) : needle_(needle) {
    int best = -1;
    for (std::size_t k = 0; k < needle.size(); ++k) {
      const int r = rarity(needle[k]);
      if (r > best) best = r, anchor_ = k;
    }
  }
  std::size_t operator()(std::string_view hay, std::size_t from) const {
    const std::size_t n = needle_.size();
    if (hay.size() < n) return npos;
    const std::size_t last = hay.size() - n;
    const char a = needle_[anchor_];
    for (std::size_t p = from; p <= last;) {
      const void* q = std::memchr(hay.data() + p + anchor_, a, last - p + 1);
      if (!q) return npos;
      p = static_cast<std::size_t>(static_cast<const char*>(q) - hay.data()) - anchor_;
      if (hay.compare(p, n, needle_) == 0) return p;
      ++p;
    }
    return npos;
  }

 private:
  static int rarity(char c) {
    switch (c) {
      case ' ': return 0;
      case '>': return 1;
      case '<': return 2;
      case '\r': return 3;
      case '\t': return 4;
      default: return isAsciiLetter(c) ? 6 : 5;
    }
  }
  std::string_view needle_;
  std::size_t anchor_ = 0;
};

// One replace-all pass outside raw spans; `accept(scan, hit)` may refuse.
// `repl` is `find` with a run of bytes taken out or put in.
template <class Accept>
void pass(Work& w, std::string_view find, std::string_view repl, Accept accept,
          bool ignoreCase = false) {
  const std::string& s = w.text();
  const Finder finder(find);
  auto next = [&](std::size_t from) {
    return ignoreCase ? text::find(s, find, from) : finder(s, from);
  };
  std::size_t hit = next(0);
  if (hit == npos) return;
  const MarkupScan& scan = w.scan();
  std::size_t same = 0;
  while (same < find.size() && same < repl.size() && find[same] == repl[same]) ++same;
  const auto delta =
      static_cast<std::ptrdiff_t>(repl.size()) - static_cast<std::ptrdiff_t>(find.size());
  std::vector<TextEdit>& edits = w.edits();
  std::string& out = w.next();
  std::size_t copied = 0;
  while (hit != npos) {
    std::size_t from = hit + 1;
    if (scan.editable(hit, hit + find.size()) && accept(scan, hit)) {
      out.append(s, copied, hit - copied);
      out.append(repl);
      edits.push_back({hit + same, delta});
      copied = from = hit + find.size();
    }
    hit = next(from);
  }
  if (edits.empty()) return;
  out.append(s, copied);
  w.take(edits);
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
  const std::size_t unit = std::size_t{1} << times;
  std::vector<TextEdit>& edits = w.edits();
  std::string& out = w.next();
  std::size_t i = 0;
  std::size_t copied = 0;
  while ((i = s.find("\r\r", i)) != npos) {
    std::size_t e = i + 2;
    while (e < s.size() && s[e] == '\r') ++e;
    if (scan.editable(i, e)) {
      const std::size_t keep = (e - i + unit - 1) / unit;
      out.append(s, copied, i + keep - copied);
      edits.push_back({i + keep, -static_cast<std::ptrdiff_t>(e - i - keep)});
      copied = e;
    }
    i = e;
  }
  if (edits.empty()) return;
  out.append(s, copied);
  w.take(edits);
}

}  // namespace

std::string removeLineBreaks(std::string_view t, std::string_view pageName, bool allReturns,
                             bool removeSpace) {
  // Every pass here takes white space out of editable text (never so that
  // a "<" of text comes to start a tag) or puts a return before a tag: each
  // new text lexes as the one before with its tags and raw spans moved, so
  // the scan moves with it instead of being made again. The last pass also
  // writes the doctype's name in capitals, which lexes the same.
  Work s(t, true);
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
  // One pass that writes what these passes, one after the other, wrote:
  //  1. runs of blanks outside raw spans become one blank (not on pages
  //     with "<csp:" tags);
  //  2. ">\r <" and then "> \r <" become "><" where the white space renders
  //     nothing (on "<csp:" pages: ">", 1 to 50 blanks, "<");
  //  3. "/div> <div" and then "/DIV> <DIV" lose their blank.
  // None of the later patterns can be made or broken by another's change
  // (each change joins a ">" to a "<", and no pattern holds "><"), so they
  // are all found on what the first pass writes. Its changes only shorten
  // blank runs, which leaves every tag and raw span as it was: a match is
  // judged on the scan of the page as it came, at the match's own bytes.
  const bool csp = text::contains(t, "<csp:");
  const char* d = t.data();
  const std::size_t n = t.size();
  MarkupScan scan;
  bool scanned = false;
  auto sc = [&]() -> const MarkupScan& {
    if (!scanned) scan.rebuild(t, ScanOptions{}), scanned = true;
    return scan;
  };
  auto blankRunEnd = [&](std::size_t p) {
    while (p < n && d[p] == ' ') ++p;
    return p;
  };
  // The blanks [b, e) are one blank once the first pass is done, if they
  // are outside raw spans (which every match asks for as a whole).
  auto oneBlank = [&](std::size_t b, std::size_t e) { return csp ? e == b + 1 : e > b; };
  auto at = [&](std::size_t p, std::string_view s) { return t.compare(p, s.size(), s) == 0; };
  // The text after the ">" at `g` goes up to the "<" this returns, or 0.
  auto joinAt = [&](std::size_t g) -> std::size_t {
    const std::size_t b = g + 1;
    if (b >= n) return 0;
    if (csp) {
      const std::size_t r = blankRunEnd(b);
      if (r > b && r - b <= 50 && r < n && d[r] == '<' && sc().editable(g, r + 1) &&
          scan.whiteSpaceIsSilent(b, r))
        return r;
    } else if (d[b] == '\r') {
      const std::size_t r = blankRunEnd(b + 1);
      if (r > b + 1 && r < n && d[r] == '<' && sc().editable(g, r + 1) &&
          scan.whiteSpaceIsSilent(b, r))
        return r;
      return 0;
    } else if (d[b] == ' ') {
      const std::size_t r1 = blankRunEnd(b);
      if (r1 < n && d[r1] == '\r') {
        const std::size_t r2 = blankRunEnd(r1 + 1);
        if (r2 > r1 + 1 && r2 < n && d[r2] == '<' && sc().editable(g, r2 + 1) &&
            scan.whiteSpaceIsSilent(b, r2))
          return r2;
        return 0;
      }
    }
    if (d[b] != ' ' || g < 4) return 0;
    const std::size_t r = blankRunEnd(b);
    const bool lower = at(g - 4, "/div") && at(r, "<div");
    if ((lower || (at(g - 4, "/DIV") && at(r, "<DIV"))) && oneBlank(b, r) &&
        sc().editable(g - 4, r + 4))
      return r;
    return 0;
  };
  std::string out;
  std::size_t copied = 0;
  auto cut = [&](std::size_t keepTo, std::size_t resume) {
    if (out.empty()) out.reserve(n);
    out.append(d + copied, keepTo - copied);
    copied = resume;
  };
  std::size_t i = 0;
  while (i < n) {
    const char c = d[i];
    if (c == ' ') {
      const std::size_t e = blankRunEnd(i);
      if (!csp && e - i >= 2 && sc().editable(i, i + 1)) cut(i + 1, e);
      i = e;
    } else if (c == '>') {
      if (const std::size_t r = joinAt(i)) {
        cut(i + 1, r);
        i = r;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  if (copied == 0) return std::string(t);
  out.append(d + copied, n - copied);
  return out;
}

std::string removeEmptyElements(std::string_view t) {
  Work s(t);
  pass(s, "<B></B>", "", [](const MarkupScan&, std::size_t) { return true; }, true);
  // An empty paragraph between two pieces of inline content still breaks
  // the line, so it stays there.
  pass(s, "<P></P>", "", silentAt(0, 7), true);
  return std::move(s.text());
}

}  // namespace trimora::markup
