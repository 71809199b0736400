// Line breaks, the last blank passes and empty elements. A line break or
// blank between two pieces of inline content renders as a space, so the
// passes that join lines do so only where the white space shows nothing:
// in the head, or next to a block-level or unseen element.
#include <cstring>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FileKinds.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// The text of a step on the page's TextWork, whose scan is kept while
// passes change nothing. A step whose passes only join or split lines
// between tags (see MarkupScan::applyEdits) moves the scan along with the
// text instead of lexing every changed text again.
class Work {
 public:
  Work(std::string& text, TextWork& work, bool movesScan)
      : s_(text), work_(work), movesScan_(movesScan) {}
  std::string& text() { return s_; }
  const MarkupScan& scan() { return work_.scan(s_, ScanOptions{}); }
  // The buffer for a pass's new text; its bytes are the pass's to write.
  std::string& next() {
    std::string& b = work_.buffer();
    b.reserve(s_.size() + 64);
    return b;
  }
  // The edit list of a pass, emptied.
  std::vector<TextEdit>& edits() {
    work_.edits().clear();
    return work_.edits();
  }
  // Takes next() as the text; edits() made it of the text before.
  void take(const std::vector<TextEdit>& edits) {
    if (edits.empty()) return;
    work_.goneTags().clear();
    work_.goneRaw().clear();
    work_.commit(s_, movesScan_);
  }

 private:
  std::string& s_;
  TextWork& work_;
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

bool startsWithAny(std::string_view s, std::size_t at, std::initializer_list<std::string_view> l) {
  for (std::string_view p : l)
    if (s.compare(at, p.size(), p) == 0) return true;
  return false;
}

// Returns the all-returns passes keep after inline elements and before
// anchors, images, inputs and tables, as the page was always written.
bool returnIsKept(std::string_view s, std::size_t gt, std::size_t lt, bool oneReturn) {
  auto endsWith = [&](std::string_view e) {
    return gt + 1 >= e.size() && s.compare(gt + 1 - e.size(), e.size(), e) == 0;
  };
  if (oneReturn &&
      (endsWith("a>") || endsWith("span>") || endsWith("nobr>") || endsWith("A>") ||
       endsWith("SPAN>") || endsWith("NOBR>") || startsWithAny(s, lt, {"<a", "<A"})))
    return true;
  return startsWithAny(s, lt, {"<img", "<IMG", "<input", "<INPUT", "<table", "<TABLE"});
}

// The passes that take white space out, as they ran one after the other
// over the whole page. Each match holds white space of one run (a maximal
// stretch of blanks, returns and tabs) and at most the bytes of the tokens
// on either side, which no pass changes; no match of a pass can keep
// another of the same pass from being found, and a match's scan questions
// (raw bytes, the head, the tags at the run's ends) have the same answer
// on every text of the sequence. So each run is worked on alone, with its
// neighbouring bytes, by the same passes in the same order.
enum class Ask { Always, Silent, NotKept, Halve };

inline bool isRunByte(char c) { return c == ' ' || c == '\r' || c == '\t'; }
// Whether the `n` bytes at `a` are `b`: a loop, as the runs and patterns
// here are a few bytes long.
inline bool sameBytes(const char* a, std::string_view b) {
  for (std::size_t k = 0; k < b.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}
inline unsigned runClass(char c) { return c == ' ' ? 1u : c == '\r' ? 2u : c == '\t' ? 4u : 0u; }

// The blank of "<br />" and "<BR />" belongs to its tag: the passes look
// for the tag as a whole and never change that blank.
inline bool isBreakTagBlank(std::string_view t, std::size_t p) {
  return p >= 3 && p + 2 < t.size() && t[p + 1] == '/' && t[p + 2] == '>' &&
         (t.compare(p - 3, 3, "<br") == 0 || t.compare(p - 3, 3, "<BR") == 0);
}

struct RunPass {
  RunPass(std::string_view f, std::string_view r, Ask a = Ask::Always, std::size_t b = 0,
          std::size_t e = 0)
      : find(f), repl(r), ask(a), offB(b), offE(e) {
    while (same < f.size() && same < r.size() && f[same] == r[same]) ++same;
    gone = f.size() - r.size();
    // The pattern's white space (the blank of a "<br />" is the tag's).
    std::size_t w = 0;
    while (w < f.size() && !(isRunByte(f[w]) && !isBreakTagBlank(f, w))) ++w;
    std::size_t x = w;
    while (x < f.size() && isRunByte(f[x])) need |= runClass(f[x++]);
    left = f.substr(0, w);
    space = f.substr(w, x - w);
    right = f.substr(x);
    leftLast = left.empty() ? '\0' : left.back();
    rightFirst = right.empty() ? '\0' : right.front();
  }
  std::string_view find, repl;
  Ask ask = Ask::Always;
  std::size_t offB = 0, offE = 0;  // the white space of a match, for Silent
  std::size_t same = 0, gone = 0;  // repl is find without [same, same + gone)
  std::string_view left, space, right;
  char leftLast = '\0', rightFirst = '\0';  // the bytes next to the white space ('\0': none)
  unsigned need = 0;  // the kinds of white space the pattern holds
};

// One run of white space [b, e) of the page; the bytes around it are read
// from the page, which these passes never change outside runs.
class RunWork {
 public:
  RunWork(std::string_view page, const MarkupScan& scan) : t_(page), scan_(scan) {}

  void load(std::size_t b, std::size_t e) {
    b_ = b;
    e_ = e;
    run_.assign(t_.data() + b, e - b);
    at_.clear();
    kinds_ = 0;
    for (std::size_t k = b; k < e; ++k) {
      at_.push_back(k);
      kinds_ |= runClass(t_[k]);
    }
    // Token bytes are never white space: '\0' stands for none.
    before_ = b > 0 ? t_[b - 1] : '\0';
    after_ = e < t_.size() ? t_[e] : '\0';
    asked_ = false;
  }

  void run(const RunPass& p) {
    if ((p.need & kinds_) != p.need || (p.leftLast && p.leftLast != before_) ||
        (p.rightFirst && p.rightFirst != after_))
      return;
    if (p.ask == Ask::Halve) return halve();
    const std::size_t L = p.left.size(), W = p.space.size();
    if (L || !p.right.empty()) {
      // Bytes of the tokens on either side: the white space is the start
      // of the run, or its end, or all of it.
      if (run_.size() < W || (L && !p.right.empty() && run_.size() != W)) return;
      const std::size_t k = L ? 0 : run_.size() - W;  // where the white space starts in the run
      if (!sameBytes(run_.data() + k, p.space)) return;
      if (L && (b_ < L || !sameBytes(t_.data() + b_ - L, p.left))) return;
      if (!p.right.empty() &&
          (t_.size() - e_ < p.right.size() || !sameBytes(t_.data() + e_, p.right)))
        return;
      const std::size_t first = L ? b_ - L : at_[k];
      const std::size_t last = p.right.empty() ? at_[k + W - 1] + 1 : e_ + p.right.size();
      if (!scan_.editable(first, last) || !accepts(p, k, k + W)) return;
      erase(k + p.same - L, p.gone);
      return;
    }
    // White space alone: every match in the run, left to right. The run
    // after a match's replacement is the run after the match, so the new
    // run is written in one pass over the old one.
    Rewriter w(*this);
    for (std::size_t k = 0; k + W <= run_.size();) {
      if (!sameBytes(run_.data() + k, p.space) || !scan_.editable(at_[k], at_[k + W - 1] + 1)) {
        ++k;
        continue;
      }
      w.drop(k + p.same, p.gone);
      k += W;
    }
    w.finish();
  }

  // The run's bytes now, with the page positions they came from.
  std::string_view bytes() const { return run_; }
  std::size_t from(std::size_t k) const { return at_[k]; }

 private:
  void erase(std::size_t k, std::size_t count) {
    run_.erase(k, count);
    at_.erase(at_.begin() + static_cast<std::ptrdiff_t>(k),
              at_.begin() + static_cast<std::ptrdiff_t>(k + count));
  }
  // The run without the bytes dropped, made in one pass: the bytes up to
  // each drop are copied once, whatever the number of drops.
  class Rewriter {
   public:
    explicit Rewriter(RunWork& r) : r_(r) {}
    // Drops the `count` bytes at `k` of the old run (ascending, apart).
    void drop(std::size_t k, std::size_t count) {
      if (!started_) {
        started_ = true;
        r_.nextRun_.clear();
        r_.nextAt_.clear();
      }
      keepTo(k);
      copied_ = k + count;
    }
    void finish() {
      if (!started_) return;
      keepTo(r_.run_.size());
      r_.run_.swap(r_.nextRun_);
      r_.at_.swap(r_.nextAt_);
    }

   private:
    void keepTo(std::size_t k) {
      r_.nextRun_.append(r_.run_, copied_, k - copied_);
      r_.nextAt_.insert(r_.nextAt_.end(), r_.at_.begin() + static_cast<std::ptrdiff_t>(copied_),
                        r_.at_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    RunWork& r_;
    std::size_t copied_ = 0;
    bool started_ = false;
  };
  void ask() {
    if (asked_) return;
    asked_ = true;
    head_ = scan_.inHead(b_);
    const Tag* before = scan_.tagEndingAt(b_);
    leftBoundary_ = before && before->boundary;
    const Tag* after = scan_.tagStartingAt(e_);
    rightBoundary_ = after && after->boundary;
  }
  // White space from run byte b to before run byte e renders nothing.
  bool silent(std::size_t b, std::size_t e) {
    ask();
    return head_ || (b == 0 && leftBoundary_) || (e == run_.size() && rightBoundary_);
  }
  // [k, e) of the run is the white space of a match.
  bool accepts(const RunPass& p, std::size_t k, std::size_t e) {
    switch (p.ask) {
      case Ask::Always: return true;
      case Ask::Silent: return silent(k, e);
      case Ask::NotKept:
        // ">" ends the token before the run, "<" starts the one after.
        return !returnIsKept(t_, b_ - 1, e_, p.offE == 2) && silent(k, e);
      case Ask::Halve: return false;
    }
    return false;
  }
  // Seven passes of CR CR -> CR: a run of n CRs outside raw spans keeps
  // ceil(n / 128).
  void halve() {
    Rewriter w(*this);
    for (std::size_t i = 0; i + 1 < run_.size();) {
      if (run_[i] != '\r' || run_[i + 1] != '\r') {
        ++i;
        continue;
      }
      std::size_t e = i + 2;
      while (e < run_.size() && run_[e] == '\r') ++e;
      if (scan_.editable(at_[i], at_[e - 1] + 1)) {
        const std::size_t keep = (e - i + 127) / 128;
        w.drop(i + keep, e - i - keep);
      }
      i = e;
    }
    w.finish();
  }

  std::string_view t_;
  const MarkupScan& scan_;
  std::string run_;
  std::vector<std::size_t> at_;
  std::string nextRun_;  // a Rewriter's run, while it is made
  std::vector<std::size_t> nextAt_;
  std::size_t b_ = 0, e_ = 0;
  unsigned kinds_ = 0;
  char before_ = '\0', after_ = '\0';
  bool asked_ = false, head_ = false, leftBoundary_ = false, rightBoundary_ = false;
};

// The white-space passes of the line-break step, in their order.
std::vector<RunPass> runPasses(bool allMode, bool templatePage, bool collapseBlanks) {
  std::vector<RunPass> l;
  // Blanks around line-break tags never show.
  l.push_back({" <BR>", "<BR>"});
  l.push_back({"<BR> ", "<BR>"});
  l.push_back({" <br>", "<br>"});
  l.push_back({"<br> ", "<br>"});
  l.push_back({" <BR />", "<BR />"});
  l.push_back({"<BR /> ", "<BR />"});
  l.push_back({" <br />", "<br />"});
  l.push_back({"<br /> ", "<br />"});
  if (allMode) {
    if (templatePage) {
      l.push_back({"}\r", "}", Ask::Silent, 1, 2});
      l.push_back({"}\r", "}", Ask::Silent, 1, 2});
      l.push_back({">\r{", ">{", Ask::Silent, 1, 2});
      l.push_back({">\r{", ">{", Ask::Silent, 1, 2});
      l.push_back({"&nbsp;\r{", "&nbsp;{", Ask::Silent, 6, 7});
    }
    // Returns between tags.
    l.push_back({">\r<", "><", Ask::NotKept, 1, 2});
    l.push_back({">\r\t<", "><", Ask::NotKept, 1, 3});
    l.push_back({">\r <", "><", Ask::Silent, 1, 3});
    l.push_back({"> \r <", "><", Ask::Silent, 1, 4});
    l.push_back({" \r", " "});
    l.push_back({"\r ", " "});
    l.push_back({"\r</", "</", Ask::Silent, 0, 1});
    l.push_back({"<br />\r", "<br />"});
    l.push_back({"<BR />\r", "<BR />"});
    l.push_back({"<br>\r", "<br>"});
    l.push_back({"<BR>\r", "<BR>"});
    // A paragraph's end is a block's edge, unless the page's styles make
    // it an inline box.
    l.push_back({"</p>\r", "</p>", Ask::Silent, 4, 5});
    l.push_back({"</P>\r", "</P>", Ask::Silent, 4, 5});
  }
  l.push_back({"\r\r", "\r"});
  l.push_back({"\r \r", "\r"});
  l.push_back({"\r\r", "\r"});
  if (collapseBlanks) l.push_back({"  ", " "});
  l.push_back({"", "", Ask::Halve});
  l.push_back({"\r  \r", "\r"});
  l.push_back({"\r \r", "\r"});
  return l;
}

// The returns of the text s that end a TeX comment in the math of a page
// that loads a renderer of TeX (its name in the page as read): the renderer
// reads a "%" up to the end of its line as a comment, so a line joined to
// the next would comment that one out too. Math stands between \( and \),
// \[ and \], $$ and $$, or \begin{...} and its \end{...}; "\%" is a
// percent sign. Positions in ascending order. One pass.
std::vector<std::size_t> texCommentEnds(std::string_view s, std::string_view page) {
  std::vector<std::size_t> ends;
  if (s.find('%') == npos) return ends;
  if (s.find("\\(") == npos && s.find("\\[") == npos && s.find("$$") == npos &&
      s.find("\\begin{") == npos)
    return ends;
  if (text::find(page, "mathjax") == npos && text::find(page, "katex") == npos) return ends;
  enum class Math { None, Paren, Bracket, Dollars, Environment } math = Math::None;
  std::size_t depth = 0;
  bool comment = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r') {
      if (comment) ends.push_back(i);
      comment = false;
    } else if (comment) {
      continue;
    } else if (c == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      const bool begin = s.compare(i, 7, "\\begin{") == 0;
      if (math == Math::None) {
        math = n == '(' ? Math::Paren : n == '[' ? Math::Bracket : begin ? Math::Environment : math;
        depth = begin ? 1 : 0;
      } else if ((math == Math::Paren && n == ')') || (math == Math::Bracket && n == ']')) {
        math = Math::None;
      } else if (math == Math::Environment) {
        if (begin) ++depth;
        if (s.compare(i, 5, "\\end{") == 0 && --depth == 0) math = Math::None;
      }
      ++i;  // the escaped byte
    } else if (c == '$' && i + 1 < s.size() && s[i + 1] == '$') {
      if (math == Math::None || math == Math::Dollars)
        math = math == Math::None ? Math::Dollars : Math::None;
      ++i;
    } else if (c == '%' && math != Math::None) {
      comment = true;
    }
  }
  return ends;
}

// Runs the white-space passes over the text of `w`, run by run; a run that
// holds one of the `kept` returns (ascending) stays as it is.
void whiteSpacePasses(Work& w, const std::vector<RunPass>& passes,
                      const std::vector<std::size_t>& kept) {
  std::size_t nextKept = 0;
  const std::string& s = w.text();
  const std::size_t n = s.size();
  const char* d = s.data();
  std::vector<TextEdit>& edits = w.edits();
  std::string& out = w.next();
  std::optional<RunWork> work;
  const MarkupScan* scanned = nullptr;  // of the text, once a run is worked on
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < n) {
    // The line end PHP takes with its "?>" is the closing's: the white
    // space after it stands against the code's output.
    if (!isRunByte(d[i]) || (d[i] == ' ' && isBreakTagBlank(s, i)) ||
        (d[i] == '\r' && lineEndTakenByPhpAt(s, i) != 0)) {
      ++i;
      continue;
    }
    std::size_t e = i + 1;
    while (e < n && isRunByte(d[e])) ++e;
    // A lone blank changes only next to a line-break tag; tabs alone never.
    bool maybe = true;
    if (e == i + 1 && d[i] == ' ')
      maybe = (i > 0 && d[i - 1] == '>') || (e < n && d[e] == '<');
    else if (s.find_first_not_of('\t', i) >= e)
      maybe = false;
    if (maybe && nextKept < kept.size()) {
      while (nextKept < kept.size() && kept[nextKept] < i) ++nextKept;
      maybe = nextKept == kept.size() || kept[nextKept] >= e;
    }
    if (maybe) {
      if (!work) {
        scanned = &w.scan();
        work.emplace(s, *scanned);
      }
      work->load(i, e);
      for (const RunPass& p : passes) work->run(p);
      std::string_view kept = work->bytes();
      // White space after a tag that leaves a formatting element to be
      // brought back is kept, some of it at least: the browser opens the
      // element there.
      if (kept.empty() && !scanned->inHead(i)) {
        const Tag* before = scanned->tagEndingAt(i);
        if (before && before->reopens) kept = std::string_view(d + i, e - i);
      }
      if (kept.size() != e - i) {
        out.append(d + copied, i - copied);
        out.append(kept);
        // The bytes that went, as edits in ascending order.
        std::size_t next = i;
        for (std::size_t k = 0; k <= kept.size(); ++k) {
          const std::size_t stay = k < kept.size() ? work->from(k) : e;
          if (stay > next) edits.push_back({next, -static_cast<std::ptrdiff_t>(stay - next)});
          next = stay + 1;
        }
        copied = e;
      }
    }
    i = e;
  }
  if (edits.empty()) return;
  out.append(d + copied, n - copied);
  w.take(edits);
}
}  // namespace

void removeLineBreaks(std::string& text, std::string_view pageName, bool allReturns,
                      bool removeSpace, TextWork& work, std::string_view pageAsRead) {
  // Every pass here takes white space out of editable text (never so that
  // a "<" of text comes to start a tag) or puts a return before a tag: each
  // new text lexes as the one before with its tags and raw spans moved, so
  // the scan moves with it instead of being made again. The last pass also
  // writes the doctype's name in capitals, which lexes the same.
  Work s(text, work, true);
  const bool templatePage = FileKinds::nameHas(pageName, ".tpl");
  const bool allMode = allReturns && !FileKinds::nameHas(pageName, ".xml") &&
                       !FileKinds::nameHas(pageName, ".plist");
  whiteSpacePasses(s,
                   runPasses(allMode, templatePage,
                             removeSpace && !text::contains(s.text(), "<csp:")),
                   texCommentEnds(s.text(), pageAsRead.empty() ? s.text() : pageAsRead));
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
}

std::string removeLineBreaks(std::string_view t, std::string_view pageName, bool allReturns,
                             bool removeSpace, std::string_view pageAsRead) {
  std::string text(t);
  TextWork work;
  removeLineBreaks(text, pageName, allReturns, removeSpace, work, pageAsRead);
  return text;
}

void removeMarkupSpace(std::string& text, TextWork& work) {
  // One pass that writes what these passes, one after the other, wrote:
  //  1. runs of blanks outside raw spans become one blank (not on pages
  //     with "<csp:" tags);
  //  2. ">\r <" and then "> \r <" become "><" where the white space renders
  //     nothing (on "<csp:" pages: ">", 1 to 50 blanks, "<");
  //  3. "/div> <div" and then "/DIV> <DIV" lose their blank (unless the
  //     page's styles make both inline boxes, as a row of cards).
  // None of the later patterns can be made or broken by another's change
  // (each change joins a ">" to a "<", and no pattern holds "><"), so they
  // are all found on what the first pass writes. Its changes only shorten
  // blank runs, which leaves every tag and raw span as it was: a match is
  // judged on the scan of the page as it came, at the match's own bytes.
  const std::string_view t = text;
  const bool csp = text::contains(t, "<csp:");
  const char* d = t.data();
  const std::size_t n = t.size();
  const MarkupScan* scanned = nullptr;
  auto sc = [&]() -> const MarkupScan& {
    if (!scanned) scanned = &work.scan(t, ScanOptions{});
    return *scanned;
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
          scanned->whiteSpaceIsSilent(b, r))
        return r;
    } else if (d[b] == '\r') {
      const std::size_t r = blankRunEnd(b + 1);
      if (r > b + 1 && r < n && d[r] == '<' && sc().editable(g, r + 1) &&
          scanned->whiteSpaceIsSilent(b, r))
        return r;
      return 0;
    } else if (d[b] == ' ') {
      const std::size_t r1 = blankRunEnd(b);
      if (r1 < n && d[r1] == '\r') {
        const std::size_t r2 = blankRunEnd(r1 + 1);
        if (r2 > r1 + 1 && r2 < n && d[r2] == '<' && sc().editable(g, r2 + 1) &&
            scanned->whiteSpaceIsSilent(b, r2))
          return r2;
        return 0;
      }
    }
    if (d[b] != ' ' || g < 4) return 0;
    const std::size_t r = blankRunEnd(b);
    const bool lower = at(g - 4, "/div") && at(r, "<div");
    if ((lower || (at(g - 4, "/DIV") && at(r, "<DIV"))) && oneBlank(b, r) &&
        sc().editable(g - 4, r + 4) && scanned->whiteSpaceIsSilent(b, r))
      return r;
    return 0;
  };
  std::string* out = nullptr;
  std::vector<TextEdit>& edits = work.edits();
  edits.clear();
  std::size_t copied = 0;
  auto cut = [&](std::size_t keepTo, std::size_t resume) {
    if (!out) {
      out = &work.buffer();
      out->reserve(n);
    }
    out->append(d + copied, keepTo - copied);
    edits.push_back({keepTo, -static_cast<std::ptrdiff_t>(resume - keepTo)});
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
  if (!out) return;
  out->append(d + copied, n - copied);
  work.goneTags().clear();
  work.goneRaw().clear();
  // Shorter blank runs and joined tags lex as before: the scan follows.
  work.commit(text, true);
}

std::string removeMarkupSpace(std::string_view t) {
  std::string text(t);
  TextWork work;
  removeMarkupSpace(text, work);
  return text;
}

void removeEmptyElements(std::string& text, TextWork& work) {
  // The pairs taken out were tags: the text lexes anew after a change.
  Work s(text, work, false);
  pass(s, "<B></B>", "", [](const MarkupScan&, std::size_t) { return true; }, true);
  // An empty paragraph between two pieces of inline content still breaks
  // the line, so it stays there. Empty paragraphs side by side are taken as
  // one: each has the other as its block-level neighbour, yet with all of
  // them gone the inline content on either side would run into one line,
  // so one of them stays unless the run itself stands next to a block.
  constexpr std::string_view pair = "<P></P>";
  const std::string_view t = s.text();
  std::size_t runEnd = 0;
  bool runSilent = false;
  pass(
      s, pair, "",
      [&](const MarkupScan& scan, std::size_t hit) {
        if (hit >= runEnd) {
          runEnd = hit + pair.size();
          while (runEnd + pair.size() <= t.size() &&
                 text::equalsCI(t.substr(runEnd, pair.size()), pair) &&
                 scan.editable(runEnd, runEnd + pair.size()))
            runEnd += pair.size();
          runSilent = scan.whiteSpaceIsSilent(hit, runEnd);
        }
        return runSilent || hit + pair.size() < runEnd;
      },
      true);
}

std::string removeEmptyElements(std::string_view t) {
  std::string text(t);
  TextWork work;
  removeEmptyElements(text, work);
  return text;
}

}  // namespace trimora::markup
