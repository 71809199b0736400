/*
 * Cuts log text into lines and lines into cells. The current log and the history log differ only
 * in how they trim blanks around cell 0; both then pass the line to the same routine for the
 * remaining cells. Lines are views into the caller's text, while the cells of a row are copies.
 */
#include "logs/LogLines.h"

#include "app/GlobalThings.h"
#include "text/Text.h"

namespace trimora::logs {
namespace {

std::string_view trimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Cells 1 and 2 of a line whose cell 0 is `cell0`: the second field as it
// stands, the third when it is not empty; text after a third TAB is not
// part of the row.
LogListRow rowOfFields(std::string_view line, std::string cell0) {
  LogListRow row;
  row.cells.push_back(std::move(cell0));
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return row;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  row.cells.emplace_back(line.substr(tab1 + 1, tab2 == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : tab2 - tab1 - 1));
  if (tab2 != std::string_view::npos) {
    // Without a third TAB the count is far larger than the rest of the line, and substr cuts it to
    // what is there. "a", TAB, "b", TAB gives an empty third field and so two cells.
    const std::string_view third = line.substr(tab2 + 1, line.find('\t', tab2 + 1) - tab2 - 1);
    if (!third.empty()) row.cells.emplace_back(third);
  }
  return row;
}

}  // namespace

// The views point into text, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

LogListRow currentLogRow(std::string_view raw) {
  const std::string_view line = trimBlanks(raw);
  return rowOfFields(line, std::string(trimBlanks(line.substr(0, line.find('\t')))));
}

LogListRow historyRow(std::string_view line) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return rowOfFields(line, std::string(line));
  std::string_view cell0 = line.substr(0, tab);
  // When the cell is all blanks, npos + 1 wraps to 0 and the cell becomes empty. Leading blanks
  // are kept.
  cell0 = cell0.substr(0, cell0.find_last_not_of(' ') + 1);
  return rowOfFields(line, std::string(cell0));
}

std::string historyLogTitle(int functionIndex) {
  // A type of "TagCheckerLog" would become "TagChecker History Log" here and get its inner blank
  // in the next step.
  std::string title = text::replaceFirst(GlobalThings::DefineLogType(functionIndex), "Log",
                                         " History Log");
  title = text::replaceFirst(title, "TagChecker", "Tag Checker");
  return text::replaceFirst(title, "LinkChecker", "Link Checker");
}

}  // namespace trimora::logs
