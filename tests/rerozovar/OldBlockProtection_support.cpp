// Block protection as it was first written: each kind cut with a copy of the
// whole page, each kind put back with another. Kept to check that the
// one-pass protection writes the same bytes; remove once that is settled.
#include "rerozovar/OldBlockProtection.h"

#include <vector>

#include "app/FileKinds.h"
#include "app/RunObserver.h"
#include "text/Text.h"

namespace trimora::old {

using trimora::BlockKind;
using trimora::BlockKindInfo;
using trimora::BlockStore;
using trimora::kBlockKindCount;
namespace BlockMarker = trimora::BlockMarker;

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

// A script element whose comment opener runs straight into another script
// start: text/javascript"><!-- then CR, TAB, one blank or nothing, then
// <script type.
bool hasNestedScriptStart(std::string_view page) {
  constexpr std::string_view head = "text/javascript\"><!--";
  constexpr std::string_view next = "<script type";
  for (std::size_t p = text::find(page, head); p != npos; p = text::find(page, head, p + 1)) {
    std::size_t at = p + head.size();
    if (text::startsWithCI(page.substr(at), next)) return true;
    if (at < page.size() && (page[at] == '\r' || page[at] == '\t' || page[at] == ' ') &&
        text::startsWithCI(page.substr(at + 1), next))
      return true;
  }
  return false;
}

// Capitals when the L of the first "L>" or of the first "<TABLE" is one.
bool votesForCapitals(std::string_view page) {
  const std::size_t l = text::find(page, "L>");
  if (l != npos && page[l] == 'L') return true;
  const std::size_t t = text::find(page, "<TABLE");
  return t != npos && page[t + 4] == 'L';
}

// The cut of one kind, shared by all kinds. A block k runs from
// open[k] + openLen to close[k]; the closing's first closeLen bytes are
// replaced by the closing mark.
struct CutShape {
  std::string_view word;        // opening word as written back
  std::size_t openLen;          // bytes of the opening taken ("<" + word)
  std::size_t closeLen;         // bytes of the closing replaced by closeMark
  std::string closeMark;        // what the page keeps after the marker
  char firstMark;               // written after block 1's opening word
  bool numberMark;              // ASP: byte 6 before every number
};

void cut(std::string_view page, const BlockKindInfo& info, const CutShape& shape,
         const std::vector<std::size_t>& open, const std::vector<std::size_t>& close,
         std::string& newPage, BlockStore& store) {
  newPage.clear();
  newPage.reserve(page.size());
  std::string& s = store.text;
  s.clear();
  std::size_t pos = 0;
  for (std::size_t k = 0; k < open.size(); ++k) {
    newPage.append(page.substr(pos, open[k] - pos));
    newPage.append(info.pageCode);
    if (shape.numberMark) newPage.push_back(kMark6);
    newPage.append(std::to_string(2 * (k + 1) + 1));
    newPage.append(shape.closeMark);

    if (k > 0) {
      s.append(info.storeCode);
      if (shape.numberMark) s.push_back(kMark6);
      s.append(std::to_string(2 * (k + 1)));
    }
    s.append(shape.word);
    if (k == 0) s.push_back(shape.firstMark);
    const std::size_t from = open[k] + shape.openLen;
    s.append(page.substr(from, close[k] - from));
    pos = close[k] + shape.closeLen;
  }
  newPage.append(page.substr(pos));
  store.count = 2 * open.size() + 1;
  store.balanced = true;
}

// Unbalanced tag kind: the page keeps its tags, spelled with the tag word
// (same length, so in place).
void respell(std::string& page, std::string_view word, const std::vector<std::size_t>& open,
             const std::vector<std::size_t>& close) {
  for (std::size_t p : open) page.replace(p + 1, word.size(), word);
  for (std::size_t p : close) page.replace(p + 2, word.size(), word);
}

std::string unclosedMessage(std::string_view opening) {
  return "Blocks not protected: a " + std::string(opening) + " block is never closed.";
}

bool endTagClosesAt(std::string_view page, std::size_t at) {
  while (at < page.size() && std::string_view(" \t\r\n\f").find(page[at]) != npos) ++at;
  return at < page.size() && page[at] == '>';
}

std::string unpairedMessage(std::string_view opening, std::string_view closing) {
  return "Blocks not protected: the " + std::string(opening) + " and " + std::string(closing) +
         " tags do not pair up.";
}

bool fileNameHas(std::string_view name, std::string_view kind) { return FileKinds::nameHas(name, kind); }

}  // namespace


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
  if (hasNestedScriptStart(input))
    markCorrupt("Blocks not protected: a script comment opens onto a second script start.");
  const std::string_view fileName = relPath.empty() ? pageName : relPath;

  for (BlockStore& s : stores) s = BlockStore{};
  original_.assign(input);
  pending_ = true;
  upperCaseTags = votesForCapitals(input) && trimora::capitalsMayStand(input, fileName);

  observer.status("Analyzing the code");

  // The markers could not be told apart from the page's own text: leave the
  // page as it is rather than guess.
  if (text::contains(input, BlockMarker::prefix)) {
    markCorrupt("Blocks not protected: the page already holds the text \"<^7@q3\".");
    return std::string(input);
  }

  // The bytes 5, 6, 7 and 11 of the page stay where they are: every later
  // step finds the markers by their codes and positions, never by a search
  // for a mark byte, so the page's own bytes cannot be taken for marks.
  std::string page(input);
  std::string next;
  std::vector<std::size_t> open;
  std::vector<std::size_t> close;

  for (const BlockKindInfo& info : kKinds) {
    BlockStore& store = stores[static_cast<std::size_t>(info.kind)];
    open.clear();
    close.clear();

    if (isTagKind(info.kind)) {
      const std::string_view w = tagWord(info.kind);
      const std::string openText = "<" + std::string(w);
      const std::string closeText = "</" + std::string(w);
      if (info.kind == BlockKind::Noop && !fileNameHas(fileName, ".htm")) continue;
      for (std::size_t p = text::find(page, openText); p != npos;
           p = text::find(page, openText, p + openText.size()))
        if (endsTagName(page, p + openText.size())) open.push_back(p);
      for (std::size_t p = text::find(page, closeText); p != npos;
           p = text::find(page, closeText, p + closeText.size()))
        if (endsTagName(page, p + closeText.size())) close.push_back(p);
      bool closed = false;
      for (std::size_t p : close) closed = closed || endTagClosesAt(page, p + closeText.size());
      if (info.kind == BlockKind::Script && !(closed && pairsUp(open, close)))
        trimora::dropSelfClosedScripts(page, open, close, closed);
      if (open.empty() && !closed) continue;
      if (closed && pairsUp(open, close)) {
        const CutShape shape{w, openText.size(), closeText.size(),
                             "/" + std::string(w) + kMark7, kMark6, false};
        cut(page, info, shape, open, close, next, store);
        page.swap(next);
      } else {
        const std::string opening = "<" + std::string(info.lowerWord) + ">";
        markCorrupt(closed ? unpairedMessage(opening, "</" + std::string(info.lowerWord) + ">")
                           : unclosedMessage(opening));
        respell(page, w, open, close);
      }
      continue;
    }

    const bool php = info.kind == BlockKind::Php;
    const std::string_view openText = php ? "<?" : "<%";
    const std::string_view closeText = php ? "?>" : "%>";
    if (!php && !fileNameHas(fileName, ".asp") && !fileNameHas(fileName, ".jsp")) continue;
    const bool anyClosing = text::containsBytes(page, closeText);

    for (std::size_t p = text::findBytes(page, openText); p != npos;
         p = text::findBytes(page, openText, p + 2)) {
      // A "<?" right after a single quote is quoted text, not an opening.
      if (php && p > 0 && page[p - 1] == '\'') continue;
      open.push_back(p);
    }
    if (!anyClosing) {
      if (!open.empty()) markCorrupt(unclosedMessage(openText));
      continue;
    }
    for (std::size_t p = text::findBytes(page, closeText); p != npos;
         p = text::findBytes(page, closeText, p + 2)) {
      // "<?>" and "<%>" open a block; their "?" or "%" does not close one too.
      if (p > 0 && page[p - 1] == '<') continue;
      // A "?>" right before a single quote is quoted text, unless that quote
      // itself starts a quoted "'<?".
      if (php && p + 2 < page.size() && page[p + 2] == '\'' &&
          page.compare(p + 2, 3, "'<?") != 0)
        continue;
      close.push_back(p);
    }
    if (!pairsUp(open, close) && !open.empty()) {
      // Second try: a closing inside a string of the code does not end its
      // line, the real ones usually do.
      std::vector<std::size_t> atLineEnd;
      for (std::size_t p : close)
        if (p + 2 < page.size() && page[p + 2] == '\r') atLineEnd.push_back(p);
      close.swap(atLineEnd);
    }
    if (pairsUp(open, close)) {
      // PHP: "?" + byte 6 opens block 1, byte 6 + ">" closes; ASP the same
      // with byte 5, and byte 6 before every number.
      const char mark = php ? kMark6 : kMark5;
      const CutShape shape{php ? "?" : "%", 2, 1, std::string(1, mark), mark, !php};
      cut(page, info, shape, open, close, next, store);
      page.swap(next);
    } else {
      markCorrupt(unpairedMessage(openText, closeText));
    }
  }
  return page;
}

std::string PrepareHandling::Recombination(std::string_view input) {
  std::string page(input);
  const bool wasPending = pending_;
  pending_ = false;
  if (!wasPending || !anyBalanced()) {
    for (BlockStore& s : stores) s.text.clear();
    original_.clear();
    return page;
  }

  bool ok = true;
  std::string out;
  std::vector<std::string_view> fields;
  for (std::size_t r = kBlockKindCount; r-- > 0 && ok;) {
    const BlockKindInfo& info = kKinds[r];
    BlockStore& store = stores[r];
    if (!store.balanced) continue;
    const bool tag = isTagKind(info.kind);
    const bool asp = info.kind == BlockKind::Asp;
    const std::string_view word = tagWord(info.kind);
    const std::size_t blocks = store.blocks();

    // The store's fields: block 1, then number + block for the others.
    fields.clear();
    std::string_view st = store.text;
    std::size_t from = 0;
    for (std::size_t p = text::find(st, info.storeCode); p != npos;
         p = text::find(st, info.storeCode, from)) {
      fields.push_back(st.substr(from, p - from));
      from = p + info.storeCode.size();
    }
    fields.push_back(st.substr(from));
    if (fields.size() != blocks) {
      ok = false;
      break;
    }

    auto findCode = [&](std::size_t at) {
      return tag ? text::find(page, info.pageCode, at) : text::findBytes(page, info.pageCode, at);
    };
    auto startsWithWord = [&](std::string_view s) {
      return tag ? text::startsWithCI(s, word) : s.substr(0, word.size()) == word;
    };

    out.clear();
    out.reserve(page.size() + st.size() + 16 * blocks);
    std::size_t pos = 0;
    for (std::size_t k = 1; k <= blocks && ok; ++k) {
      // The block: its opening word (with the first-opening mark on block 1,
      // its number on the others) must be where it was written.
      std::string_view f = fields[k - 1];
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

      // Its marker, in ascending order, with the closing mark after it.
      const std::size_t hit = findCode(pos);
      if (hit == npos) {
        ok = false;
        break;
      }
      std::string_view rest = std::string_view(page).substr(hit + info.pageCode.size());
      std::string number = std::to_string(2 * k + 1);
      if (asp) number.insert(number.begin(), kMark6);
      if (rest.substr(0, number.size()) != number) {
        ok = false;
        break;
      }
      rest.remove_prefix(number.size());
      std::size_t markLen;
      if (tag) {
        markLen = word.size() + 2;
        if (rest.size() < markLen || rest[0] != '/' ||
            !text::equalsCI(rest.substr(1, word.size()), word) || rest[word.size() + 1] != kMark7)
          ok = false;
      } else {
        markLen = 2;
        if (rest.size() < 2 || rest[0] != (asp ? kMark5 : kMark6) || rest[1] != '>') ok = false;
      }
      if (!ok) break;

      out.append(page, pos, hit - pos);
      out.push_back('<');
      out.append(word);
      out.append(f);
      if (tag) {
        out.append("</");
        out.append(word);
      } else {
        out.append(word);
        out.push_back('>');
      }
      pos = hit + info.pageCode.size() + number.size() + markLen;
    }
    if (!ok) break;
    // A marker beyond the store's blocks would be a block without code.
    if (findCode(pos) != npos) {
      ok = false;
      break;
    }
    out.append(page, pos, npos);
    page.swap(out);
  }
  if (ok && text::contains(page, BlockMarker::prefix)) ok = false;

  for (BlockStore& s : stores) s.text.clear();
  if (!ok) {
    markCorrupt("Blocks not protected: a protected block could not be put back.");
    page = std::move(original_);
  }
  original_.clear();
  return page;
}

}  // namespace trimora::old
