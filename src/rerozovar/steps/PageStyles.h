#pragma once
// What a page's style rules say of the white space of its elements. Two
// facts, read in one pass over each sheet:
//  * elements given a white-space of the pre family (pre, pre-wrap,
//    pre-line, break-spaces) show their blanks and returns as written, as
//    <pre> does, so the markup steps keep every byte of them (see
//    preservesSpace);
//  * elements given an inline display (inline, inline-block, inline-flex,
//    inline-grid, inline-table, contents) stand in a line beside the text
//    and boxes around them, so a line break next to one shows as a blank,
//    as it does next to a <span>, even where the element is a block by its
//    name (an <li> of a breadcrumb, a <div> of a row of cards).
// A rule names its elements by the last compound of each of its
// selectors: an element name, classes, an id. The ancestors before it are
// not matched: an element named so keeps its white space wherever it
// stands, which keeps more than the rule asks, never less.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::markup {

// The elements that a set of rules names, each list sorted and without
// repeats.
struct StyleKeys {
  std::vector<std::string> elements;  // in small letters
  std::vector<std::string> classes;
  std::vector<std::string> ids;
  // A selector names every element ("*", "[hidden]", ":is(h1, h2)"): its
  // last compound names no element, class or id of its own.
  bool all = false;

  bool empty() const { return !all && elements.empty() && classes.empty() && ids.empty(); }
  void add(const StyleKeys& more);
  // Whether the start tag `tag` (its "<" to its ">") of the element
  // `lowerName` is named. Its attributes are read only when a class or an
  // id is named.
  bool names(std::string_view lowerName, std::string_view tag) const;
  bool operator==(const StyleKeys&) const = default;
};

struct PageStyles {
  StyleKeys keepSpace;    // white-space of the pre family
  StyleKeys inlineBoxes;  // an inline display
  // The elements of which a start tag of the page is an inline box by
  // its class, its id or its own style attribute (see addInlineEnds): their
  // end tags are taken for those of inline boxes, whichever start tag
  // they close.
  std::vector<std::string> inlineEnds;
  // Some start tag of the page sets an inline display in its style
  // attribute.
  bool inlineByAttribute = false;

  bool empty() const {
    return keepSpace.empty() && inlineBoxes.empty() && inlineEnds.empty() && !inlineByAttribute;
  }
  void add(const PageStyles& more);
  // Whether the start tag `tag` of the element `lowerName` is an inline box.
  bool inlineBox(std::string_view lowerName, std::string_view tag) const;
  // Whether the end tag of the element `lowerName` may close an inline box.
  bool inlineEnd(std::string_view lowerName) const;
  bool operator==(const PageStyles&) const = default;
};

// Whether the declarations give white-space a value of the pre family:
// "white-space", ":" and pre, pre-wrap, pre-line, -moz-pre-wrap ... or
// break-spaces, or white-space-collapse a value that keeps blanks or
// returns. (Also asked of a whole start tag, for its style.)
bool declaresKeptWhiteSpace(std::string_view declarations);
// Whether the declarations give display an inline value: inline,
// inline-block, inline-flex, inline-grid, inline-table, a prefixed form
// of these, a two-word value that begins with inline, or contents. (Also
// asked of a whole start tag, for its style.)
bool declaresInlineDisplay(std::string_view declarations);

// Adds to `styles` what the rules of the style sheet `css` name. One pass
// over the text; rules inside @media and @supports count.
void addStyleRules(std::string_view css, PageStyles& styles);

// Adds to styles.inlineEnds the elements of the page whose start tags are
// inline boxes by their class, their id or their style attribute, and sets
// inlineByAttribute. One walk over the page's tags, made only when the
// rules name a class or an id, or the page names a display at all.
void addInlineEnds(std::string_view page, PageStyles& styles);

// The sheets that a style sheet brings in by "@import url(x)" or
// "@import "x"", as written, of the same site (no scheme, no "//host"),
// without their query and fragment.
std::vector<std::string> styleImports(std::string_view css);

// The path of the sheet that `href` (of the same site, as linkedStyleSheets
// and styleImports give it) names from a file in the folder `from` below
// the web folder's top `top` (both ending "/"), as a browser resolves it:
// from `top` for one that begins with "/", else from `from`; "." and ".."
// steps and %XX escapes taken as the link check takes them. "" when that
// folder is not known or the path climbs above `top`.
std::string sheetPath(std::string_view href, std::string_view from, std::string_view top);

// What each linked style sheet's rules say, with those of the sheets it
// imports, worked out once for a run: every page of a generated manual
// links the same few sheets. The pages of a run ask side by side.
class SheetStyles {
 public:
  // read(path, css): the sheet's text; false when it may not or cannot be read.
  using Read = std::function<bool(const std::string& path, std::string& css)>;
  // The rules of the sheet at path and of those it imports (see sheetPath
  // for `top`), read when first asked for.
  const PageStyles& of(const std::string& path, const std::string& top, const Read& read);

 private:
  // One sheet's own rules and the paths of the sheets it imports, read
  // once for the run.
  struct Sheet {
    std::once_flag read;
    PageStyles own;
    std::vector<std::string> imports;
  };
  const Sheet& sheet(const std::string& path, const std::string& top, const Read& read);
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Sheet>> sheets_;
  std::unordered_map<std::string, PageStyles> byPath_;
};

// The href of the page's first base element (not one in a comment), as a
// browser takes it from the attribute; "" when there is none.
std::string pageBase(std::string_view page);

// The style sheet text of the page's own <style> elements.
std::vector<std::string_view> inlineStyleSheets(std::string_view page);
// The href of every <link> of the page whose rel names "stylesheet" and
// whose href is a path of the same site: relative to the page, or from the
// site's root ("/site.css"; no scheme, no "//host"), without its query and
// fragment.
std::vector<std::string> linkedStyleSheets(std::string_view page);

}  // namespace trimora::markup
