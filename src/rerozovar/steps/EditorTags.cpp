// Removal of the tags, attributes and comments that page editors leave
// behind. Everything happens inside markup: attributes are removed only
// from tags, editor elements only where they are tags, and the text of the
// page, its scripts and its server code are never searched.
#include <cstring>
#include <string>
#include <vector>

#include "rerozovar/BlockProtection.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// Next occurrence of a needle for positions that only ever ascend.
class NextFinder {
 public:
  NextFinder(std::string_view hay, std::string_view needle, bool ignoreCase)
      : hay_(hay), needle_(needle), ci_(ignoreCase) {}
  std::size_t at(std::size_t from) {
    if (searched_ && (last_ == npos || last_ >= from)) return last_;
    last_ = ci_ ? text::find(hay_, needle_, from) : text::findBytes(hay_, needle_, from);
    searched_ = true;
    return last_;
  }
  // The needle lies wholly inside [begin, end).
  bool within(std::size_t begin, std::size_t end) {
    const std::size_t p = at(begin);
    return p != npos && p + needle_.size() <= end;
  }

 private:
  std::string_view hay_, needle_;
  bool ci_;
  std::size_t last_ = npos;
  bool searched_ = false;
};

inline bool isAttrEnd(char c) { return isSpaceByte(c) || c == '>' || c == '/' || c == '='; }

struct Attr {
  std::size_t wsBegin, nameBegin, nameEnd, end;  // end: past the value
  bool hasValue;
};

// Attributes of one start tag (positions inside `tag`) into `attrs`;
// `withName`: the text begins with "<" and the tag name, else directly
// with attributes.
void parseAttributes(std::string_view tag, bool withName, std::vector<Attr>& attrs) {
  attrs.clear();
  std::size_t i = 0;
  if (withName) {
    i = 1;
    while (i < tag.size() && !isAttrEnd(tag[i])) ++i;
  }
  while (i < tag.size()) {
    const std::size_t ws = i;
    while (i < tag.size() && isSpaceByte(tag[i])) ++i;
    if (i >= tag.size() || tag[i] == '>') break;
    if (tag[i] == '/' || tag[i] == '=' ) {
      ++i;
      continue;
    }
    Attr a{ws, i, i, i, false};
    while (i < tag.size() && !isAttrEnd(tag[i])) ++i;
    a.nameEnd = i;
    if (i < tag.size() && tag[i] == '=') {
      a.hasValue = true;
      ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const std::size_t q = tag.find(tag[i], i + 1);
        i = q == npos ? tag.size() : q + 1;
      } else {
        while (i < tag.size() && !isSpaceByte(tag[i]) && tag[i] != '>') ++i;
      }
    }
    a.end = i;
    attrs.push_back(a);
  }
}

bool nameIs(std::string_view tag, const Attr& a, std::string_view name, bool exact) {
  const std::string_view n = tag.substr(a.nameBegin, a.nameEnd - a.nameBegin);
  return exact ? n == name : text::equalsCI(n, name);
}

// The editor attributes of the start tag at `at` removed, exactly the
// attribute (the white space in front of it stays, as it would in
// hand-edited code). True when anything went.
bool editStartTag(Rewrite& w, std::size_t at, std::string_view tag, std::vector<Attr>& attrs) {
  // "<table cool": the editor's table flag, right after the tag name.
  const bool cool =
      text::startsWithCI(tag, "<table cool") && tag.size() > 11 && isAttrEnd(tag[11]);
  const std::size_t base = cool ? at + 11 : at;
  const std::string_view t = cool ? tag.substr(11) : tag;
  parseAttributes(t, !cool, attrs);
  bool changed = false;
  if (cool) {
    w.replace(at, 11, "<table");
    changed = true;
  }
  std::size_t copied = 0;
  auto drop = [&](std::size_t b, std::size_t e) {
    w.erase(base + b, e - b);
    copied = e;
    changed = true;
  };
  for (std::size_t k = 0; k < attrs.size(); ++k) {
    const Attr& a = attrs[k];
    if (a.nameBegin < copied) continue;
    switch (a.nameEnd - a.nameBegin) {
      case 5: case 6: case 8: case 9: case 15: case 22: break;  // the names below
      default: continue;
    }
    const std::size_t len = a.end - a.nameBegin;
    const bool cr = t.substr(a.nameBegin, len).find('\r') != npos;
    if (!a.hasValue && nameIs(t, a, "NOSAVE", true) && a.nameBegin > 0 &&
        t[a.nameBegin - 1] == ' ') {
      drop(a.nameBegin - 1, a.nameEnd);
    } else if (a.hasValue && !cr &&
               ((len < 15 && (nameIs(t, a, "gridx", false) || nameIs(t, a, "gridy", false))) ||
                (len < 25 && nameIs(t, a, "naturalsizeflag", false)))) {
      drop(a.nameBegin, a.end);
    } else if (!a.hasValue &&
               (nameIs(t, a, "showgridx", false) || nameIs(t, a, "showgridy", false) ||
                nameIs(t, a, "usegridx", false) || nameIs(t, a, "usegridy", false))) {
      drop(a.nameBegin, a.nameEnd);
    } else if (!a.hasValue && nameIs(t, a, "X-CLARIS-USEIMAGEWIDTH", false) &&
               k + 1 < attrs.size() && !attrs[k + 1].hasValue &&
               nameIs(t, attrs[k + 1], "X-CLARIS-USEIMAGEHEIGHT", false) &&
               attrs[k + 1].nameBegin == a.nameEnd + 1 && t[a.nameEnd] == ' ') {
      drop(a.nameBegin, attrs[k + 1].nameEnd);
      ++k;
    } else if (!a.hasValue && nameIs(t, a, "cntrlrow", false) && a.nameEnd < t.size() &&
               t[a.nameEnd] == '>') {
      drop(a.nameBegin, a.nameEnd);
    }
  }
  return changed;
}

// Consecutive CRs halved (two become one), outside raw spans, gap by gap
// of the text from left to right.
class ReturnHalver {
 public:
  ReturnHalver(std::string_view t, const MarkupScan& scan) : t_(t), scan_(scan) {}
  // The returns of [b, e); b is past the last gap.
  void gap(Rewrite& w, std::size_t b, std::size_t e) {
    std::size_t i = b;
    while (true) {
      // pair_ is the first pair at or after some position up to i.
      if (!searched_ || (pair_ != npos && pair_ < i)) {
        pair_ = text::findBytes(t_, "\r\r", i);
        searched_ = true;
      }
      if (pair_ == npos || pair_ + 1 >= e) return;
      i = pair_;
      if (scan_.editable(i, i + 2)) {
        w.erase(i + 1, 1);
        i += 2;
      } else {
        ++i;
      }
    }
  }

 private:
  std::string_view t_;
  const MarkupScan& scan_;
  std::size_t pair_ = npos;  // the first "\r\r" at or after the last search start
  bool searched_ = false;
};

}  // namespace

void removeEditorTags(std::string& text, const ScanOptions& options, TextWork& work) {
  if (options.wholeCode) return;
  const std::string_view t = text;
  const MarkupScan& scan = work.scan(t, options);
  const auto& tags = scan.tags();
  NextFinder script(t, "script ", false);
  NextFinder marker(t, BlockMarker::prefix, false);
  NextFinder serverQ(t, "<?", false);
  NextFinder serverP(t, "<%", false);
  NextFinder endItem(t, "/csactionitem>", false);
  NextFinder endAction(t, "/csaction>", false);
  NextFinder endSequencer(t, "</cssequencer>", false);
  auto keepsPiece = [&](std::size_t b, std::size_t e) {
    return script.within(b, e) || marker.within(b, e) ||
           (options.inlineCode && (serverQ.within(b, e) || serverP.within(b, e)));
  };

  Rewrite w(t, work);
  ReturnHalver returns(t, scan);
  // Halving returns keeps the text lexed as before; taking out tags or
  // attributes does not.
  bool onlyReturns = true;
  std::vector<Attr> attrs;
  std::size_t pos = 0;  // bytes of t before pos are handled
  int pendingDictEnds = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const Tag& tag = tags[k];
    if (tag.begin < pos) continue;  // inside a removed piece
    returns.gap(w, pos, tag.begin);
    pos = tag.begin;
    const std::string_view whole = t.substr(tag.begin, tag.end - tag.begin);
    std::size_t removeTo = npos;  // end of a piece to delete
    // Editor elements are named "cs..." and "x-claris...".
    const char first = tag.name.empty() ? '\0' : tag.name[0];
    if (tag.isMarker) {
      // stays
    } else if (first == '!' && tag.name == "!--") {
      if (whole.starts_with("<!-- Instance") && whole.size() >= 16 &&
          attributes::isClosedComment(whole) &&
          !keepsPiece(tag.begin, tag.end))
        removeTo = tag.end;
    } else if (first != 'c' && first != 'x') {
      // no editor element
    } else if (tag.isEnd) {
      if (whole == "</csactions>" || whole == "</csactiondict>") {
        removeTo = tag.end;
      } else if (pendingDictEnds > 0 && text::equalsCI(whole, "</csscriptdict>")) {
        --pendingDictEnds;
        removeTo = tag.end;
      }
    } else if (whole == "<csactions>" || whole == "<csactiondict>") {
      removeTo = tag.end;
    } else if (tag.name == "csactionitem" && whole.starts_with("<csactionitem")) {
      const std::size_t q = endItem.at(tag.begin);
      if (q != npos && !keepsPiece(tag.begin, q + 14)) removeTo = q + 14;
    } else if (tag.name == "csaction" && whole.starts_with("<csaction")) {
      const std::size_t q = endAction.at(tag.begin);
      if (q != npos && !keepsPiece(tag.begin, q + 10)) removeTo = q + 10;
    } else if (tag.name == "csscriptdict" && whole.starts_with("<csscriptdict")) {
      if (whole.ends_with(">") && !keepsPiece(tag.begin, tag.end)) {
        removeTo = tag.end;
        ++pendingDictEnds;
      }
    } else if (tag.name == "cssequencer" && whole.starts_with("<cssequencer ")) {
      const std::size_t q = endSequencer.at(tag.begin);
      if (q != npos && !keepsPiece(tag.begin, q + 14)) removeTo = q + 14;
    } else if (text::startsWithCI(whole, "<X-CLARIS")) {
      if (whole.ends_with(">") && whole.size() < 400 && whole.find('\r') == npos)
        removeTo = tag.end;
    }
    if (removeTo != npos) {
      w.erase(pos, removeTo - pos);
      onlyReturns = false;
      pos = removeTo;
      continue;
    }
    if (!tag.isMarker && !tag.isEnd && tag.name != "!--" && whole.ends_with(">") &&
        editStartTag(w, tag.begin, whole, attrs))
      onlyReturns = false;
    pos = tag.end;
  }
  returns.gap(w, pos, t.size());
  w.finish(text, onlyReturns);
}

std::string removeEditorTags(std::string_view t, const ScanOptions& options) {
  return onCopy(t, [&](std::string& s, TextWork& w) { removeEditorTags(s, options, w); });
}

}  // namespace trimora::markup
