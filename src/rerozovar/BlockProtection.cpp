#include "rerozovar/BlockProtection.h"

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/FileKinds.h"
#include "app/RunObserver.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora {

namespace {

using text::npos;

constexpr std::array<BlockKindInfo, kBlockKindCount> kKinds{{
    {BlockKind::Server, "SERVER", "server", "<^7@q3abcpqr", "<^7@q3bcdqrs"},
    {BlockKind::Script, "SCRIPT", "script", "<^7@q3cderst", "<^7@q3defstu"},
    {BlockKind::Applet, "APPLET", "applet", "<^7@q3efgtuv", "<^7@q3fghuvw"},
    {BlockKind::Style, "STYLE", "style", "<^7@q3ijkxyz", "<^7@q3jklyza"},
    {BlockKind::Pre, "PRE", "pre", "<^7@q3klmzab", "<^7@q3lmnabc"},
    {BlockKind::Noop, "NOOP", "noop", "<^7@q3mnobcd", "<^7@q3nopcde"},
    {BlockKind::Php, "", "", "<^7@q3pqrefg", "<^7@q3qrsfgh"},
    {BlockKind::Asp, "", "", "<^7@q3stuhij", "<^7@q3tuvijk"},
    {BlockKind::CFScript, "CFSCRIPT", "cfscript", "<^7@q3vwxklm", "<^7@q3wxylmn"},
}};

constexpr char kMark5 = BlockMarker::kAspFirstAndClose;
constexpr char kMark6 = BlockMarker::kFirstOpen;
constexpr char kMark7 = BlockMarker::kTagClose;

bool isTagKind(BlockKind k) { return k != BlockKind::Php && k != BlockKind::Asp; }

// A tag word matches only as a whole tag name: "<pre" is not "<preview".
bool endsTagName(std::string_view page, std::size_t at) {
  if (at >= page.size()) return true;
  const unsigned char c = static_cast<unsigned char>(page[at]);
  const bool nameByte = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
                        c == '.';
  return !nameByte;
}

// An end tag's name at `at` is followed by its ">", with the white space
// browsers accept before it: "</pre>", "</script >", "</STYLE\t>".
bool endTagClosesAt(std::string_view page, std::size_t at) {
  while (at < page.size() && (page[at] == ' ' || page[at] == '\t' || page[at] == '\r' ||
                              page[at] == '\n' || page[at] == '\f'))
    ++at;
  return at < page.size() && page[at] == '>';
}

// Openings pair with the next closing: o1 < c1 < o2 < c2 ... and the same
// number of each, at least one. Anything else (a second opening before its
// closing, a closing without opening) leaves the kind unbalanced.
bool pairsUp(const std::vector<std::size_t>& open, const std::vector<std::size_t>& close) {
  if (open.empty() || open.size() != close.size()) return false;
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (close[i] <= open[i]) return false;
    if (i + 1 < open.size() && open[i + 1] <= close[i]) return false;
  }
  return true;
}

// Capitals when the L of the first "L>" or of the first "<TABLE" is one.
bool votesForCapitals(std::string_view page, std::size_t firstTable) {
  const std::size_t l = text::find(page, "L>");
  if (l != npos && page[l] == 'L') return true;
  return firstTable != npos && page[firstTable + 4] == 'L';
}

// How the blocks of one kind are cut. A block k runs from open[k] + openLen
// to close[k]; the closing's first closeLen bytes are replaced by the
// closing mark.
struct CutShape {
  std::string_view word;  // opening word as written back
  std::size_t openLen;    // bytes of the opening taken ("<" + word)
  std::size_t closeLen;   // bytes of the closing replaced by closeMark
  std::string closeMark;  // what the page keeps after the marker
  char firstMark;         // written after block 1's opening word
  bool numberMark;        // ASP: byte 6 before every number
};

// A cut block in the text handed to Separation: [start, end) leaves the page
// (or the block of a later kind around it) for a marker.
struct Cut {
  std::size_t start;  // the opening's "<"
  std::size_t close;  // the closing's first byte
  std::size_t end;    // close + closeLen
  std::size_t kind;
  std::size_t index;  // 0-based block number within its kind
};

// A tag word of an unbalanced kind respelled in the voted case (same length).
struct Respell {
  std::size_t at;
  std::string_view word;
};

// Everything Separation looks for in the text handed to it, found in one
// scan of its "<", "?" and "%" bytes: for each tag kind its openings and its
// closings (whole tag names only), for PHP and ASP every opening and closing,
// and the page-wide signs (the marker prefix, the first "<table", a script
// comment opening onto a second script start). Each list is in page order.
struct PageHits {
  std::array<std::vector<std::size_t>, kBlockKindCount> open;
  std::array<std::vector<std::size_t>, kBlockKindCount> close;
  bool holdsPrefix = false;
  bool nestedScriptStart = false;
  std::size_t firstTable = npos;
};

// The tag kind whose word stands at page[at] (in any letter case) as a whole
// tag name, or kBlockKindCount. The first two letters tell the words apart.
std::size_t tagKindAt(std::string_view page, std::size_t at) {
  if (at > page.size() || page.size() - at < 3) return kBlockKindCount;
  const char a = text::lowerAscii(page[at]);
  const char b = text::lowerAscii(page[at + 1]);
  BlockKind kind;
  if (a == 's' && b == 'e') kind = BlockKind::Server;
  else if (a == 's' && b == 'c') kind = BlockKind::Script;
  else if (a == 's' && b == 't') kind = BlockKind::Style;
  else if (a == 'a' && b == 'p') kind = BlockKind::Applet;
  else if (a == 'p' && b == 'r') kind = BlockKind::Pre;
  else if (a == 'n' && b == 'o') kind = BlockKind::Noop;
  else if (a == 'c' && b == 'f') kind = BlockKind::CFScript;
  else return kBlockKindCount;
  const std::string_view w = blockKind(kind).lowerWord;
  if (page.size() - at < w.size()) return kBlockKindCount;
  for (std::size_t k = 2; k < w.size(); ++k)
    if (text::lowerAscii(page[at + k]) != w[k]) return kBlockKindCount;
  return endsTagName(page, at + w.size()) ? static_cast<std::size_t>(kind) : kBlockKindCount;
}

void hitAt(std::string_view page, std::size_t i, PageHits& h) {
  constexpr std::size_t php = static_cast<std::size_t>(BlockKind::Php);
  constexpr std::size_t asp = static_cast<std::size_t>(BlockKind::Asp);
  const char c = page[i];
  if (c == '?' || c == '%') {
    const std::size_t k = c == '?' ? php : asp;
    if (i > 0 && page[i - 1] == '<') h.open[k].push_back(i - 1);
    if (i + 1 < page.size() && page[i + 1] == '>') h.close[k].push_back(i);
    return;
  }
  if (i + 1 >= page.size()) return;
  const char next = page[i + 1];
  if (next == '/') {
    if (const std::size_t k = tagKindAt(page, i + 2); k != kBlockKindCount)
      h.close[k].push_back(i);
    return;
  }
  if (next == '^') {
    h.holdsPrefix = h.holdsPrefix || text::startsWithCI(page.substr(i), BlockMarker::prefix);
    return;
  }
  if (next == '!') {
    // text/javascript"><!-- then CR, TAB, one blank or nothing, then <script type.
    constexpr std::string_view head = "text/javascript\"><!--";
    constexpr std::string_view nextStart = "<script type";
    constexpr std::size_t back = 17;  // the "<" within head
    if (h.nestedScriptStart || i < back || !text::startsWithCI(page.substr(i - back), head)) return;
    const std::size_t at = i - back + head.size();
    if (text::startsWithCI(page.substr(at), nextStart) ||
        (at < page.size() && (page[at] == '\r' || page[at] == '\t' || page[at] == ' ') &&
         text::startsWithCI(page.substr(at + 1), nextStart)))
      h.nestedScriptStart = true;
    return;
  }
  if (h.firstTable == npos && text::lowerAscii(next) == 't' &&
      text::startsWithCI(page.substr(i), "<table"))
    h.firstTable = i;
  if (const std::size_t k = tagKindAt(page, i + 1); k != kBlockKindCount) h.open[k].push_back(i);
}

PageHits scanPage(std::string_view page) {
  PageHits h;
  const char* d = page.data();
  const std::size_t n = page.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i qm = _mm_set1_epi8('?');
  const __m128i pc = _mm_set1_epi8('%');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(v, lt), _mm_or_si128(_mm_cmpeq_epi8(v, qm), _mm_cmpeq_epi8(v, pc)))));
    while (bits != 0) {
      hitAt(page, i + static_cast<std::size_t>(__builtin_ctz(bits)), h);
      bits &= bits - 1;
    }
  }
#endif
  for (; i < n; ++i)
    if (d[i] == '<' || d[i] == '?' || d[i] == '%') hitAt(page, i, h);
  return h;
}

// The kinds are cut one after another, each from the page the kinds before
// it left. That page is never built: a kind's openings and closings are
// searched in the text handed to Separation, and those that lie inside a
// block already cut are passed over. This finds exactly what a search of the
// intermediate page finds: a marker shares no byte with any opening or
// closing searched for, nor can one run across a marker's first or last
// byte, and every byte the checks look at beside a hit reads the same either
// way ("<" at the start of a block and of its marker, a letter or "?" at the
// end of a block against a mark byte at the end of its marker).
class CutPlan {
 public:
  explicit CutPlan(std::string_view in) : in_(in) {}

  // The hits of one list outside the blocks cut so far for which accept(pos)
  // holds, in page order; `len` bytes from each must lie outside.
  template <class Accept>
  void outside(const std::vector<std::size_t>& all, std::size_t len,
               std::vector<std::size_t>& out, Accept accept) const {
    out.clear();
    std::size_t idx = 0;
    for (std::size_t p : all) {
      while (idx < top_.size() && top_[idx].end <= p) ++idx;
      if (idx < top_.size() && top_[idx].start < p + len) continue;
      if (accept(p)) out.push_back(p);
    }
  }

  // The blocks of one kind, open[k] .. close[k] + closeLen. Blocks cut before
  // lie wholly inside one of them or wholly outside all.
  void cutKind(std::size_t kind, const std::vector<std::size_t>& open,
               const std::vector<std::size_t>& close, std::size_t closeLen) {
    merged_.clear();
    std::size_t j = 0;
    for (std::size_t k = 0; k < open.size(); ++k) {
      const Cut c{open[k], close[k], close[k] + closeLen, kind, k};
      while (j < top_.size() && top_[j].start < c.start) merged_.push_back(top_[j++]);
      while (j < top_.size() && top_[j].start < c.end) ++j;  // now inside c
      merged_.push_back(c);
      all_.push_back(c);
    }
    while (j < top_.size()) merged_.push_back(top_[j++]);
    top_.swap(merged_);
  }

  void respell(std::size_t at, std::string_view word) { respells_.push_back({at, word}); }

  // The marked page; every block goes to its kind's store.
  std::string write(const std::array<CutShape, kBlockKindCount>& shapes,
                    std::array<BlockStore, kBlockKindCount>& stores) {
    std::sort(all_.begin(), all_.end(),
              [](const Cut& x, const Cut& y) { return x.start < y.start; });
    std::sort(respells_.begin(), respells_.end(),
              [](const Respell& x, const Respell& y) { return x.at < y.at; });
    shapes_ = &shapes;
    stores_ = &stores;
    nextCut_ = 0;
    nextRespell_ = 0;
    std::string page;
    page.reserve(in_.size() + 32 * all_.size());
    emit(page, 0, in_.size());
    return page;
  }

 private:
  // Text [a, b) with its respelled tag words. Cuts visit the text in
  // ascending order, each byte once, so one cursor serves the whole page.
  void copy(std::string& out, std::size_t a, std::size_t b) {
    while (nextRespell_ < respells_.size() && respells_[nextRespell_].at < b) {
      const Respell& r = respells_[nextRespell_++];
      out.append(in_.substr(a, r.at - a));
      out.append(r.word);
      a = r.at + r.word.size();
    }
    out.append(in_.substr(a, b - a));
  }

  // Text [a, b) with each cut block that starts in it replaced by its marker.
  void emit(std::string& out, std::size_t a, std::size_t b) {
    while (nextCut_ < all_.size() && all_[nextCut_].start < b) {
      const Cut c = all_[nextCut_++];
      const CutShape& shape = (*shapes_)[c.kind];
      const BlockKindInfo& info = kKinds[c.kind];
      copy(out, a, c.start);
      out.append(info.pageCode);
      if (shape.numberMark) out.push_back(kMark6);
      out.append(std::to_string(2 * (c.index + 1) + 1));
      out.append(shape.closeMark);

      std::string& s = (*stores_)[c.kind].text;
      if (c.index > 0) {
        s.append(info.storeCode);
        if (shape.numberMark) s.push_back(kMark6);
        s.append(std::to_string(2 * (c.index + 1)));
      }
      s.append(shape.word);
      if (c.index == 0) s.push_back(shape.firstMark);
      emit(s, c.start + shape.openLen, c.close);
      a = c.end;
    }
    copy(out, a, b);
  }

  std::string_view in_;
  std::vector<Cut> top_;     // the outermost cuts so far, in page order
  std::vector<Cut> merged_;  // scratch for cutKind
  std::vector<Cut> all_;
  std::vector<Respell> respells_;
  const std::array<CutShape, kBlockKindCount>* shapes_ = nullptr;
  std::array<BlockStore, kBlockKindCount>* stores_ = nullptr;
  std::size_t nextCut_ = 0;
  std::size_t nextRespell_ = 0;
};

// The values of the page's srcdoc attributes, in page order: each is the
// document of its frame, its quotes written as character references. A
// script or style tag in one is text of the value, not a block of the page:
// code cut out of it would be read with "&quot;" for a quote, and a "//"
// inside a string taken for a comment.
std::vector<std::pair<std::size_t, std::size_t>> srcdocValues(std::string_view page) {
  std::vector<std::pair<std::size_t, std::size_t>> values;
  if (text::find(page, "srcdoc") == npos) return values;
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& t) {
    for (const attributes::TagAttribute& a : t.tag.attributes)
      if (a.hasValue && a.valueEnd > a.valueBegin && text::equalsCI(a.name, "srcdoc"))
        values.emplace_back(a.valueBegin, a.valueEnd);
  });
  return values;
}

bool insideAny(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t p) {
  const auto after = std::upper_bound(
      spans.begin(), spans.end(), p,
      [](std::size_t at, const std::pair<std::size_t, std::size_t>& s) { return at < s.first; });
  return after != spans.begin() && p < std::prev(after)->second;
}

std::string unpairedMessage(std::string_view opening, std::string_view closing) {
  return "Blocks not protected: the " + std::string(opening) + " and " + std::string(closing) +
         " tags do not pair up.";
}

std::string unclosedMessage(std::string_view opening) {
  return "Blocks not protected: a " + std::string(opening) + " block is never closed.";
}

}  // namespace

bool dropSelfClosedScripts(std::string_view page, std::vector<std::size_t>& open,
                           const std::vector<std::size_t>& close, bool closed) {
  // An XHTML page's <script src="a.js"/> is a whole element with no text;
  // read as HTML, the text up to the next script end tag belongs to a script
  // that has a source of its own and never runs. Either way it opens no
  // block. An opening inside the start tag read before it (in one of its
  // values) is read no further, nor is any after a tag that cannot be read:
  // each byte of the page is read at most once.
  std::vector<std::size_t> kept;
  std::size_t scanned = 0;
  for (std::size_t p : open) {
    if (p >= scanned) {
      const auto tag = attributes::parseStartTag(page, p, 6);
      scanned = tag ? tag->close + 1 : page.size();
      if (tag && tag->selfClosing) continue;
    }
    kept.push_back(p);
  }
  if (kept.size() == open.size()) return false;
  if (!(kept.empty() && !closed) && !(closed && pairsUp(kept, close))) return false;
  open.swap(kept);
  return true;
}

bool capitalsMayStand(std::string_view page, std::string_view fileName) {
  if (!markup::pageIsXHTML(page, fileName, false)) return true;
  const std::size_t root = text::find(page, "<html");
  return root != npos && page.compare(root + 1, 4, "HTML") == 0;
}

const std::array<BlockKindInfo, kBlockKindCount>& blockKinds() { return kKinds; }
const BlockKindInfo& blockKind(BlockKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

std::string BlockMarker::pageMarker(BlockKind kind, std::size_t number) {
  std::string m(blockKind(kind).pageCode);
  if (kind == BlockKind::Asp) m.push_back(kMark6);
  return m + std::to_string(number);
}

std::string BlockMarker::storeSeparator(BlockKind kind, std::size_t number) {
  std::string m(blockKind(kind).storeCode);
  if (kind == BlockKind::Asp) m.push_back(kMark6);
  return m + std::to_string(number);
}

bool closesPhpCodeAt(std::string_view text, std::size_t at) {
  if (at < 2 || at > text.size() || text[at - 1] != '>') return false;
  if (text[at - 2] == '?') return true;
  if (text[at - 2] != kMark6) return false;
  // The protection's marker of a PHP block: its page code, the block's
  // number, byte 6 and the closing's ">". Byte 6 and ">" alone also end
  // the opening word of a cut tag ("style", byte 6, ">"), which is no code.
  std::size_t digits = at - 2;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  const std::string_view code = blockKind(BlockKind::Php).pageCode;
  return digits < at - 2 && digits >= code.size() && text.substr(digits - code.size(), code.size()) == code;
}

std::size_t lineEndTakenByPhpAt(std::string_view text, std::size_t at) {
  if (!closesPhpCodeAt(text, at) || at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

bool followsLineEndTakenByPhp(std::string_view text, std::size_t at) {
  if (at == 0 || (text[at - 1] != '\r' && text[at - 1] != '\n')) return false;
  std::size_t lineEnd = at - 1;
  if (text[lineEnd] == '\n' && lineEnd > 0 && text[lineEnd - 1] == '\r') --lineEnd;
  return lineEndTakenByPhpAt(text, lineEnd) == at - lineEnd;
}

std::vector<std::size_t> phpClosings(std::string_view text) {
  std::vector<std::size_t> ends;
  minify::ServerCodeEnds server(text);
  for (std::size_t lt = text.find("<?"); lt != npos; lt = text.find("<?", lt)) {
    const std::size_t end = server.after(lt);
    if (end >= 4 && text.compare(end - 2, 2, "?>") == 0) ends.push_back(end);
    lt = end;
  }
  return ends;
}

void PrepareHandling::reset() {
  for (BlockStore& s : stores) s = BlockStore{};
  isCorrupt = false;
  problem.clear();
  upperCaseTags = false;
  original_.clear();
  pending_ = false;
}

bool PrepareHandling::anyBalanced() const {
  for (const BlockStore& s : stores)
    if (s.balanced) return true;
  return false;
}

std::vector<std::string_view> PrepareHandling::markupStores() const {
  std::vector<std::string_view> markup;
  for (BlockKind kind : {BlockKind::Pre, BlockKind::Noop})
    if (store(kind).balanced) markup.push_back(store(kind).text);
  return markup;
}

std::string_view PrepareHandling::tagWord(BlockKind kind) const {
  if (kind == BlockKind::Php) return "?";
  if (kind == BlockKind::Asp) return "%";
  const BlockKindInfo& info = blockKind(kind);
  return upperCaseTags ? info.upperWord : info.lowerWord;
}

void PrepareHandling::markCorrupt(std::string_view why) {
  isCorrupt = true;
  if (problem.empty()) problem = why;
}

std::string PrepareHandling::Separation(std::string_view input, std::string_view relPath,
                                        std::string_view pageName, RunObserver& observer) {
  const PageHits hits = scanPage(input);
  if (hits.nestedScriptStart)
    markCorrupt("Blocks not protected: a script comment opens onto a second script start.");
  const std::string_view fileName = relPath.empty() ? pageName : relPath;

  for (BlockStore& s : stores) s = BlockStore{};
  original_.assign(input);
  pending_ = true;
  upperCaseTags = votesForCapitals(input, hits.firstTable) && capitalsMayStand(input, fileName);

  observer.status("Analyzing the code");

  // The markers could not be told apart from the page's own text: leave the
  // page as it is rather than guess.
  if (hits.holdsPrefix) {
    markCorrupt("Blocks not protected: the page already holds the text \"<^7@q3\".");
    return std::string(input);
  }

  // The bytes 5, 6, 7 and 11 of the page stay where they are: every later
  // step finds the markers by their codes and positions, never by a search
  // for a mark byte, so the page's own bytes cannot be taken for marks.
  CutPlan plan(input);
  const auto frames = srcdocValues(input);
  const auto ofThePage = [&frames](std::size_t p) { return frames.empty() || !insideAny(frames, p); };
  std::array<CutShape, kBlockKindCount> shapes{};
  std::vector<std::size_t> open;
  std::vector<std::size_t> close;

  for (const BlockKindInfo& info : kKinds) {
    const std::size_t kind = static_cast<std::size_t>(info.kind);
    BlockStore& store = stores[kind];

    if (isTagKind(info.kind)) {
      const std::string_view w = tagWord(info.kind);
      const std::string openText = "<" + std::string(w);
      const std::string closeText = "</" + std::string(w);
      if (info.kind == BlockKind::Noop && !FileKinds::nameHas(fileName, ".htm")) continue;
      plan.outside(hits.open[kind], openText.size(), open, ofThePage);
      plan.outside(hits.close[kind], closeText.size(), close, ofThePage);
      // The kind is taken when the page holds an opening or a whole end tag
      // outside the blocks cut so far. An opening that is never closed
      // cannot be protected: its block runs to the end of the page.
      const bool closed = std::any_of(close.begin(), close.end(), [&](std::size_t p) {
        return endTagClosesAt(input, p + closeText.size());
      });
      if (info.kind == BlockKind::Script && !(closed && pairsUp(open, close)))
        dropSelfClosedScripts(input, open, close, closed);
      if (open.empty() && !closed) continue;
      if (closed && pairsUp(open, close)) {
        shapes[kind] = {w, openText.size(), closeText.size(), "/" + std::string(w) + kMark7,
                        kMark6, false};
        plan.cutKind(kind, open, close, closeText.size());
        store.count = 2 * open.size() + 1;
        store.balanced = true;
      } else {
        const std::string opening = "<" + std::string(info.lowerWord) + ">";
        markCorrupt(closed ? unpairedMessage(opening, "</" + std::string(info.lowerWord) + ">")
                           : unclosedMessage(opening));
        // The page keeps its tags, spelled with the tag word.
        for (std::size_t p : open) plan.respell(p + 1, w);
        for (std::size_t p : close) plan.respell(p + 2, w);
      }
      continue;
    }

    const bool php = info.kind == BlockKind::Php;
    const std::string_view openText = php ? "<?" : "<%";
    const std::string_view closeText = php ? "?>" : "%>";
    if (!php && !FileKinds::nameHas(fileName, ".asp") && !FileKinds::nameHas(fileName, ".jsp"))
      continue;
    plan.outside(hits.close[kind], 2, close, [](std::size_t) { return true; });
    const bool anyClosing = !close.empty();

    // A "<?" right after a single quote is quoted text, not an opening.
    plan.outside(hits.open[kind], 2, open,
              [&](std::size_t p) { return !(php && p > 0 && input[p - 1] == '\''); });
    if (!anyClosing) {
      // Server code that is opened and never closed runs to the end of the page.
      if (!open.empty()) markCorrupt(unclosedMessage(openText));
      continue;
    }
    plan.outside(hits.close[kind], 2, close, [&](std::size_t p) {
      // "<?>" and "<%>" open a block; their "?" or "%" does not close one too.
      if (p > 0 && input[p - 1] == '<') return false;
      // A "?>" right before a single quote is quoted text, unless that quote
      // itself starts a quoted "'<?".
      if (php && p + 2 < input.size() && input[p + 2] == '\'' &&
          input.compare(p + 2, 3, "'<?") != 0)
        return false;
      return true;
    });
    if (!pairsUp(open, close) && !open.empty()) {
      // Second try: a closing inside a string of the code does not end its
      // line, the real ones usually do.
      std::vector<std::size_t> atLineEnd;
      for (std::size_t p : close)
        if (p + 2 < input.size() && input[p + 2] == '\r') atLineEnd.push_back(p);
      close.swap(atLineEnd);
    }
    if (pairsUp(open, close)) {
      // PHP: "?" + byte 6 opens block 1, byte 6 + ">" closes; ASP the same
      // with byte 5, and byte 6 before every number.
      const char mark = php ? kMark6 : kMark5;
      shapes[kind] = {php ? "?" : "%", 2, 1, std::string(1, mark), mark, !php};
      plan.cutKind(kind, open, close, 1);
      store.count = 2 * open.size() + 1;
      store.balanced = true;
    } else {
      markCorrupt(unpairedMessage(openText, closeText));
    }
  }
  return plan.write(shapes, stores);
}

namespace {

// Puts the blocks back in one pass. Kinds cut later may hold the markers of
// kinds cut earlier, never the other way round, so a block is written out
// with the markers inside it expanded in turn, and the page comes out in one
// buffer. Each kind's markers must come in ascending order (in the order of
// the page with every block in place), each exactly once, and no text that
// looks like a marker may be left anywhere: the same conditions under which a
// kind-by-kind put-back succeeds, from the last kind cut to the first.
class Restorer {
 public:
  Restorer(const PrepareHandling& h, const std::array<std::vector<std::string_view>,
                                                      kBlockKindCount>& bodies)
      : h_(h), bodies_(bodies) {}

  // Writes text with its markers expanded; only kinds below `limit` may
  // appear in it. False when a marker is damaged, misplaced or unknown.
  bool expand(std::string& out, std::string_view t, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t hit = text::find(t, BlockMarker::prefix); hit != npos;
         hit = text::find(t, BlockMarker::prefix, pos)) {
      const std::size_t r = kindAt(t, hit);
      if (r >= limit || !h_.stores[r].balanced) return false;
      const BlockKindInfo& info = kKinds[r];
      const bool tag = isTagKind(info.kind);
      const bool asp = info.kind == BlockKind::Asp;
      const std::string_view word = h_.tagWord(info.kind);
      const std::size_t k = ++used_[r];
      if (k > bodies_[r].size()) return false;

      std::string_view rest = t.substr(hit + info.pageCode.size());
      std::string number = std::to_string(2 * k + 1);
      if (asp) number.insert(number.begin(), kMark6);
      if (rest.substr(0, number.size()) != number) return false;
      rest.remove_prefix(number.size());
      std::size_t markLen;
      if (tag) {
        markLen = word.size() + 2;
        if (rest.size() < markLen || rest[0] != '/' ||
            !text::equalsCI(rest.substr(1, word.size()), word) || rest[word.size() + 1] != kMark7)
          return false;
      } else {
        markLen = 2;
        if (rest.size() < 2 || rest[0] != (asp ? kMark5 : kMark6) || rest[1] != '>') return false;
      }

      out.append(t.substr(pos, hit - pos));
      out.push_back('<');
      out.append(word);
      if (!expand(out, bodies_[r][k - 1], r)) return false;
      if (tag) {
        out.append("</");
        out.append(word);
      } else {
        out.append(word);
        out.push_back('>');
      }
      pos = hit + info.pageCode.size() + number.size() + markLen;
    }
    out.append(t.substr(pos));
    return true;
  }

  // Every block of every cut kind was put back.
  bool complete() const {
    for (std::size_t r = 0; r < kBlockKindCount; ++r)
      if (used_[r] != bodies_[r].size()) return false;
    return true;
  }

 private:
  // The kind whose page code stands at t[at] (tag kinds in any letter case,
  // PHP and ASP exactly), or kBlockKindCount.
  static std::size_t kindAt(std::string_view t, std::size_t at) {
    const std::string_view code = t.substr(at, kKinds[0].pageCode.size());
    for (std::size_t r = 0; r < kBlockKindCount; ++r) {
      const BlockKindInfo& info = kKinds[r];
      if (isTagKind(info.kind) ? text::equalsCI(code, info.pageCode) : code == info.pageCode)
        return r;
    }
    return kBlockKindCount;
  }

  const PrepareHandling& h_;
  const std::array<std::vector<std::string_view>, kBlockKindCount>& bodies_;
  std::array<std::size_t, kBlockKindCount> used_{};
};

}  // namespace

std::string PrepareHandling::Recombination(std::string_view input) {
  const bool wasPending = pending_;
  pending_ = false;
  if (!wasPending || !anyBalanced()) {
    for (BlockStore& s : stores) s.text.clear();
    original_.clear();
    return std::string(input);
  }

  // Each cut kind's blocks, without the opening word (and the first-opening
  // mark on block 1, the number on the others) that must stand in front.
  bool ok = true;
  std::array<std::vector<std::string_view>, kBlockKindCount> bodies;
  std::size_t stored = 0;
  for (std::size_t r = 0; r < kBlockKindCount && ok; ++r) {
    const BlockKindInfo& info = kKinds[r];
    const BlockStore& store = stores[r];
    if (!store.balanced) continue;
    const bool tag = isTagKind(info.kind);
    const bool asp = info.kind == BlockKind::Asp;
    const std::string_view word = tagWord(info.kind);
    auto startsWithWord = [&](std::string_view f) {
      return tag ? text::startsWithCI(f, word) : f.substr(0, word.size()) == word;
    };
    std::vector<std::string_view>& fields = bodies[r];
    const std::string_view st = store.text;
    stored += st.size();
    std::size_t from = 0;
    for (std::size_t p = text::find(st, info.storeCode); p != npos;
         p = text::find(st, info.storeCode, from)) {
      fields.push_back(st.substr(from, p - from));
      from = p + info.storeCode.size();
    }
    fields.push_back(st.substr(from));
    if (fields.size() != store.blocks()) {
      ok = false;
      break;
    }
    for (std::size_t k = 1; k <= fields.size() && ok; ++k) {
      std::string_view& f = fields[k - 1];
      if (k == 1) {
        const char firstMark = asp ? kMark5 : kMark6;
        if (!startsWithWord(f) || f.size() <= word.size() || f[word.size()] != firstMark) {
          ok = false;
          break;
        }
        f.remove_prefix(word.size() + 1);
      } else {
        std::string number = std::to_string(2 * k);
        if (asp) number.insert(number.begin(), kMark6);
        if (f.substr(0, number.size()) != number) {
          ok = false;
          break;
        }
        f.remove_prefix(number.size());
        if (!startsWithWord(f)) {
          ok = false;
          break;
        }
        f.remove_prefix(word.size());
      }
    }
  }

  std::string page;
  if (ok) {
    page.reserve(input.size() + stored + 64);
    Restorer restorer(*this, bodies);
    ok = restorer.expand(page, input, kBlockKindCount) && restorer.complete();
  }

  for (BlockStore& s : stores) s.text.clear();
  if (!ok) {
    markCorrupt("Blocks not protected: a protected block could not be put back.");
    page = std::move(original_);
  }
  original_.clear();
  return page;
}

}  // namespace trimora
