#pragma once
// The code editor's search rules without widgets: the search text the
// Find... button guesses from the main window's selected log row, and the
// notices of a search that finds nothing.

#include <string>
#include <string_view>

namespace trimora::editor {

// The Find... button's guess of the search text, from the chosen function
// (0 optimize, 1 check tags, 2 check links), the setting that adds empty alt
// attributes while optimizing, the result text of the selected log row
// (column 1; hasRow false when no row is selected) and the search text
// offered now. Returns the text to offer.
std::string searchGuess(int functionIndex, bool addAltAttributesToOpt, bool hasRow,
                        std::string_view rowResult, std::string_view currentString);

struct SearchNotice {
  std::string message;
  std::string explanation;  // "" for none
};

// A new search found nothing. customSearch: the user typed the search text
// (no hints then).
SearchNotice notFoundNotice(std::string_view find, bool customSearch);
// A continued search (Find Next) found nothing more.
SearchNotice noMoreNotice(std::string_view find);

}  // namespace trimora::editor
