// Which tags leave a formatting element open that the browser brings back
// at the next white space. A browser keeps a list of the formatting
// elements it has opened (a, b, font, ...); one that another element's end
// closed ("<li><a href=x>T</li>", "<dt><a>x<dd>") stays on that list, and
// the next text, white space included, opens a copy of it where it stands:
// "</li><ul>\n<li>" then holds one more element than "</li><ul><li>". White
// space there is not taken out.
//
// This follows the browser's rules for the stack of open elements and that
// list, for the tags of a page in their order, without building a tree.
// Where a page is nested so badly that the browser moves elements about
// (a formatting element ended round a block inside it) or a search would
// go too deep, every later tag counts as leaving one open.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rerozovar/steps/MarkupScan.h"

namespace trimora::markup {

namespace {

bool isOneOf(std::string_view n, std::initializer_list<std::string_view> names) {
  for (std::string_view m : names)
    if (n == m) return true;
  return false;
}

// What the rules below ask of an element, by its name.
enum Kind : unsigned {
  kFormatting = 1u << 0,
  kVoid = 1u << 1,
  kHeading = 1u << 2,
  kSpecial = 1u << 3,        // its start or end ends a search for an element to close
  kClosesParagraph = 1u << 4,  // its start first ends an open paragraph
  kEndsScope = 1u << 5,      // a search for an element to close ends at it
  kMarker = 1u << 6,         // its end takes the formatting opened inside it off the list
  kLeavesForeign = 1u << 7,  // it ends the SVG or MathML it stands in
};

const std::unordered_map<std::string_view, unsigned>& kindTable() {
  static const std::unordered_map<std::string_view, unsigned> table = [] {
    std::unordered_map<std::string_view, unsigned> t;
    auto add = [&](unsigned kind, std::initializer_list<std::string_view> names) {
      for (std::string_view n : names) t[n] |= kind;
    };
    add(kFormatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                      "strong", "tt", "u"});
    add(kVoid | kSpecial, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame",
                           "hr", "image", "img", "input", "keygen", "link", "meta", "param",
                           "source", "track", "wbr"});
    add(kHeading | kSpecial | kClosesParagraph, {"h1", "h2", "h3", "h4", "h5", "h6"});
    add(kSpecial, {"address", "applet", "article", "aside", "blockquote", "body", "button",
                   "caption", "center", "colgroup", "dd", "details", "dialog", "dir", "div", "dl",
                   "dt", "fieldset", "figcaption", "figure", "footer", "form", "frameset", "head",
                   "header", "hgroup", "html", "iframe", "li", "listing", "main", "marquee", "menu",
                   "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "plaintext",
                   "pre", "script", "search", "section", "select", "style", "summary", "table",
                   "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
                   "ul", "xmp", "svg", "math"});
    add(kClosesParagraph, {"address", "article", "aside", "blockquote", "center", "details",
                           "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure",
                           "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
                           "search", "section", "summary", "ul", "pre", "listing", "form",
                           "plaintext", "table", "hr", "xmp", "li", "dd", "dt"});
    add(kEndsScope, {"applet", "caption", "html", "table", "td", "th", "marquee", "object",
                     "template", "svg", "math"});
    add(kMarker, {"td", "th", "caption", "applet", "marquee", "object", "template"});
    add(kLeavesForeign, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div",
                         "dl", "dt", "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head",
                         "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p",
                         "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup",
                         "table", "tt", "u", "ul", "var"});
    return t;
  }();
  return table;
}

unsigned kindOf(std::string_view n) {
  const auto& table = kindTable();
  const auto it = table.find(n);
  return it == table.end() ? 0u : it->second;
}

class Formatting {
 public:
  void start(std::string_view n, bool selfClosing) {
    if (lost_) return;
    const unsigned kind = kindOf(n);
    if (foreignRoot_ >= 0) {
      if (!(kind & kLeavesForeign)) {
        if (!selfClosing) open_.push_back({n, kind & ~kFormatting, -1});
        return;
      }
      popFrom(static_cast<std::size_t>(foreignRoot_), false);
    }
    if (isOneOf(n, {"html", "head", "body", "frameset"})) return;
    if (n == "li" || n == "dd" || n == "dt") {
      closeItem(n);
    } else if (isOneOf(n, {"caption", "colgroup", "col", "tbody", "tfoot", "thead", "tr", "td", "th"})) {
      if (!clearForTablePart(n)) return;  // outside a table the browser drops it
    } else if (n == "option" || n == "optgroup") {
      if (!open_.empty() && open_.back().name == "option") popFrom(open_.size() - 1, false);
    }
    if (kind & kClosesParagraph) closeParagraph();
    if ((kind & kHeading) && !open_.empty() && (open_.back().kind & kHeading))
      popFrom(open_.size() - 1, false);
    if (n == "a" || n == "nobr") {
      // A new link first ends the one still on the list.
      if (listed(n) >= 0) end(n);
      if (lost_) return;
    }
    if (kind & kVoid) return;
    if (selfClosing && (n == "svg" || n == "math")) return;
    int entry = -1;
    if (kind & kFormatting) {
      entry = static_cast<int>(list_.size());
      list_.push_back({false, true, false, n});
    }
    if (n == "svg" || n == "math") foreignRoot_ = static_cast<int>(open_.size());
    open_.push_back({n, kind, entry});
    if (kind & kMarker) list_.push_back({true, true, false, {}});
  }

  void end(std::string_view n) {
    if (lost_) return;
    const unsigned kind = kindOf(n);
    if (foreignRoot_ >= 0) {
      for (std::size_t k = open_.size(); k-- > static_cast<std::size_t>(foreignRoot_);) {
        if (open_[k].name == n) return popFrom(k, false);
        if (!walked(k)) return;
      }
    }
    if (isOneOf(n, {"html", "body", "br"})) return;
    if (kind & kFormatting) return endFormatting(n);
    if (n == "p") return closeParagraph();
    if (n == "li") return closeInScope(n, {"ol", "ul"});
    if (kind & kHeading) return closeInScope(n, {});
    if (isOneOf(n, {"td", "th", "caption", "tr", "tbody", "tfoot", "thead", "table"})) {
      for (std::size_t k = open_.size(); k-- > 0;) {
        if (open_[k].name == n) return popFrom(k, false);
        if (isOneOf(open_[k].name, {"html", "template"}) || (n != "table" && open_[k].name == "table") ||
            !walked(k))
          return;
      }
      return;
    }
    if (kind & kSpecial) return closeInScope(n, {});
    closeUnlessSpecialBetween(n);
  }

  // White space now would bring a formatting element back.
  bool reopens() {
    if (lost_) return true;
    while (!list_.empty() && list_.back().gone) list_.pop_back();
    return !list_.empty() && !list_.back().marker && !list_.back().open;
  }

 private:
  struct Open {
    std::string_view name;
    unsigned kind;
    int entry;  // in list_, for a formatting element
  };
  struct Entry {
    bool marker;
    bool open;  // on the stack of open elements
    bool gone;  // taken off the list
    std::string_view name;
  };
  // Deeper searches than this give up on the page.
  static constexpr std::size_t kDepth = 128;

  // Whether the search may go on to the element at k.
  bool walked(std::size_t k) {
    if (open_.size() - k <= kDepth) return true;
    lost_ = true;
    return false;
  }

  // Closes the elements from k up: a formatting element among them stays
  // on the list (its own end, `own`, takes the one at k off it), and the
  // end of a cell takes what was opened in it off.
  void popFrom(std::size_t k, bool own) {
    for (std::size_t i = open_.size(); i-- > k;) {
      const Open& o = open_[i];
      if (o.entry >= 0) {
        Entry& e = list_[static_cast<std::size_t>(o.entry)];
        if (i == k && own)
          e.gone = true;
        else
          e.open = false;
      }
      if (o.kind & kMarker) clearToMarker();
      if (static_cast<int>(i) == foreignRoot_) foreignRoot_ = -1;
    }
    open_.resize(k);
  }

  void clearToMarker() {
    while (!list_.empty()) {
      const bool marker = list_.back().marker;
      list_.pop_back();
      if (marker) return;
    }
  }

  // The list entry of a formatting element of this name since the last
  // marker, or -1.
  int listed(std::string_view n) {
    for (std::size_t k = list_.size(), seen = 0; k-- > 0; ++seen) {
      const Entry& e = list_[k];
      if (e.marker) return -1;
      if (!e.gone && e.name == n) return static_cast<int>(k);
      if (seen == kDepth) {
        lost_ = true;
        return -1;
      }
    }
    return -1;
  }

  void endFormatting(std::string_view n) {
    const int e = listed(n);
    if (lost_) return;
    if (e < 0) return closeUnlessSpecialBetween(n);  // not on the list: as any other element
    Entry& entry = list_[static_cast<std::size_t>(e)];
    if (!entry.open) {
      entry.gone = true;
      return;
    }
    for (std::size_t k = open_.size(); k-- > 0;) {
      if (open_[k].entry == e) return popFrom(k, true);
      // Ended round a block: the browser moves elements about.
      if ((open_[k].kind & kSpecial) || !walked(k)) {
        lost_ = true;
        return;
      }
    }
  }

  // Any other end tag closes the element of its name, unless a special
  // element stands in between.
  void closeUnlessSpecialBetween(std::string_view n) {
    for (std::size_t k = open_.size(); k-- > 0;) {
      if (open_[k].name == n) return popFrom(k, false);
      if ((open_[k].kind & kSpecial) || !walked(k)) return;
    }
  }

  // An element of this name in scope is closed; `more` ends the scope too.
  void closeInScope(std::string_view n, std::initializer_list<std::string_view> more) {
    const bool heading = kindOf(n) & kHeading;
    for (std::size_t k = open_.size(); k-- > 0;) {
      const Open& at = open_[k];
      if (at.name == n || (heading && (at.kind & kHeading))) return popFrom(k, false);
      if ((at.kind & kEndsScope) || isOneOf(at.name, more) || !walked(k)) return;
    }
  }

  void closeParagraph() {
    for (std::size_t k = open_.size(); k-- > 0;) {
      const std::string_view at = open_[k].name;
      if (at == "p") return popFrom(k, false);
      if ((open_[k].kind & kEndsScope) || at == "button" || !walked(k)) return;
    }
  }

  // A new list item or definition closes the open one of its kind.
  void closeItem(std::string_view n) {
    const bool definition = n != "li";
    for (std::size_t k = open_.size(); k-- > 0;) {
      const std::string_view at = open_[k].name;
      if (definition ? (at == "dd" || at == "dt") : at == "li") return popFrom(k, false);
      if (((open_[k].kind & kSpecial) && !isOneOf(at, {"address", "div", "p"})) || !walked(k)) return;
    }
  }

  // The elements a table part goes inside of stay, what stands above them
  // is closed; false outside a table.
  bool clearForTablePart(std::string_view n) {
    const bool cell = n == "td" || n == "th";
    for (std::size_t k = open_.size(); k-- > 0;) {
      const std::string_view at = open_[k].name;
      const bool holds = at == "table" || (cell && at == "tr") ||
                         ((cell || n == "tr") && isOneOf(at, {"tbody", "thead", "tfoot"}));
      if (holds) {
        popFrom(k + 1, false);
        return true;
      }
      if (at == "html" || at == "template" || !walked(k)) return false;
    }
    return false;
  }

  std::vector<Open> open_;
  std::vector<Entry> list_;
  int foreignRoot_ = -1;
  bool lost_ = false;
};

}  // namespace

void markReopeningTags(std::string_view text, std::vector<Tag>& tags) {
  Formatting f;
  for (Tag& tag : tags) {
    const std::string_view n = tag.name;
    if (!tag.isMarker && !n.empty() && n[0] != '!' && n[0] != '?') {
      if (tag.isEnd) {
        f.end(n);
      } else {
        const bool selfClosing = tag.end >= tag.begin + 2 && tag.end <= text.size() &&
                                 text[tag.end - 1] == '>' && text[tag.end - 2] == '/';
        f.start(n, selfClosing);
      }
    }
    tag.reopens = f.reopens();
  }
}

}  // namespace trimora::markup
