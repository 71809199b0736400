#pragma once
// Classes that a page's style sheets give a white-space of the pre family
// (pre, pre-wrap, pre-line, break-spaces): an element of such a class shows
// its blanks and returns as written, as <pre> does, so the markup steps
// keep every byte of it (see preservesSpace).

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::markup {

// Whether the declarations give white-space a value of the pre family:
// "white-space", ":" and pre, pre-wrap, pre-line, -moz-pre-wrap ... or
// break-spaces. (Also asked of a whole start tag, for its style.)
bool declaresKeptWhiteSpace(std::string_view declarations);

// Adds to `classes` (kept sorted, without repeats) the classes of `css`
// whose rules keep white space: a class named in the last compound of a
// selector, as in "div.line" or ".code span.keep". One pass over the text.
void addKeepSpaceClasses(std::string_view css, std::vector<std::string>& classes);

// Adds the classes of `more` (sorted) to `classes` (kept sorted, without
// repeats).
void addClasses(const std::vector<std::string>& more, std::vector<std::string>& classes);

// The keep-space classes of each linked style sheet, worked out once for a
// run: every page of a generated manual links the same few sheets. The
// pages of a run ask side by side.
class SheetClasses {
 public:
  // read(path, css): the sheet's text; false when it may not or cannot be read.
  using Read = std::function<bool(const std::string& path, std::string& css)>;
  // The classes of the sheet at path, read when first asked for.
  const std::vector<std::string>& of(const std::string& path, const Read& read);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<std::string>> byPath_;
};

// The style sheet text of the page's own <style> elements.
std::vector<std::string_view> inlineStyleSheets(std::string_view page);
// The href of every <link> of the page whose rel names "stylesheet" and
// whose href is a path relative to the page (no scheme, no leading "/"),
// without its query and fragment.
std::vector<std::string> linkedStyleSheets(std::string_view page);

// Whether the class attribute of the start tag [begin, end) of `text`
// names one of `classes` (sorted).
bool hasKeepSpaceClass(std::string_view text, std::size_t begin, std::size_t end,
                       const std::vector<std::string>& classes);

}  // namespace trimora::markup
