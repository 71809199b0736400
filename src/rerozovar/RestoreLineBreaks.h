#pragma once
// The tool "Restoring Returns in Optimized Code": line breaks put back into
// a page whose returns the optimizer removed. It breaks only between two
// tags that touch (">" right before the tag), before the start and end
// tags of scripts, tables, rows, cells, the head, frames and divisions and
// before title and area tags, with rows indented by one tab and cells by
// two; in a template page (".tpl" in its name) also between "}{".
//
// It works on markup only: nothing changes inside scripts, styles,
// preformatted text, text areas, comments, server code or attribute values.
// The break is the page's own line end (LF for a page without one), so a
// page keeps one kind of line end; every other byte stays as it was.

#include <string>
#include <string_view>
#include <vector>

namespace trimora {

inline constexpr std::string_view kMostReturnsRestored = "Most carriage returns could be restored.";
inline constexpr std::string_view kFewReturnsRestored = "Only few carriage returns could be restored.";

struct RestoredPage {
  bool accepted = false;  // false: not a web page the tool handles; write nothing
  std::string text;       // the page with its breaks (accepted only)
  std::string message;    // what to tell the user
};

// Whether the tool takes a file of this name for a web page: its extension
// is on the File Extensions List (extensions, its rows) and it is no image.
// The chooser of the page offers the files this admits.
bool restoresReturnsIn(std::string_view name, const std::vector<std::string>& extensions);

// name is the file's name; extensions the rows of the File Extensions List.
RestoredPage RestoreLineBreaks(std::string_view text, std::string_view name,
                               const std::vector<std::string>& extensions);

// The line end a page uses: that of its first line break, "\n" when it has
// none.
std::string_view pageLineEnd(std::string_view text);

}  // namespace trimora
