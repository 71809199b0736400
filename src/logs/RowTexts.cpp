/*
 * Turns the cells of log rows into clipboard text, drag text and menu items, keeping no state
 * between calls. Cells are read through one accessor that gives an empty string for a missing
 * cell, so a row may have fewer cells than the list has columns. The drag text and the menu take
 * their row kinds from the RowKinds tests, while the copy text looks at the start of cell 0
 * itself.
 */
#include "logs/RowTexts.h"

#include <algorithm>

#include "logs/RowKinds.h"
#include "processing/RunLog.h"
#include "text/Text.h"

namespace trimora::logs {
namespace {

// The fallback is static because a reference to it leaves the function.
const std::string& cellOf(const std::vector<std::string>& cells, std::size_t i) {
  static const std::string none;
  return i < cells.size() ? cells[i] : none;
}

std::string trimmed(const std::string& s) { return std::string(text::trim(s)); }

}  // namespace

RowCopy copyText(const std::vector<std::string>& cells, int columns, bool boldLink) {
  const std::string& c0 = cellOf(cells, 0);
  const std::string& c1 = cellOf(cells, 1);
  const std::string& c2 = cellOf(cells, 2);
  if (boldLink) {
    const std::size_t open = c1.find('"');
    if (open == std::string::npos || !text::contains(c1, "http")) return {};
    const std::size_t close = c1.find('"', open + 1);
    // With no closing quote the rest of the cell is taken. Quotes at 2 and 11 give 11 - 2 - 1 = 8
    // characters.
    return {c1.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1),
            "URL Copied"};
  }
  const std::string label = "Log Line Copied";
  if (columns != 3) return {"File:  " + c0 + "\nResult: " + c1, label};
  // "Orig. Total Size" is the older spelling of the totals row.
  if (text::startsWithCI(c0, "Original Total") || text::startsWithCI(c0, "Orig."))
    return {"Total Bytes Saved:  " + trimmed(c1) + "\nPercentage Saved:  " + trimmed(c2) + "%",
            label};
  if (text::startsWithCI(c0, "Average load")) return {c0, label};
  return {"File:  " + c0 + "\nBytes Saved:  " + trimmed(c1) + "\nPercentage Saved:  " +
              trimmed(c2) + "%",
          label};
}

std::string dragText(const std::vector<LogListRow>& rows, const std::vector<std::size_t>& selected,
                     int columns) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& c0 = cellOf(rows[i].cells, 0);
    if (i == 0 || !isHeading(c0)) width = std::max(width, RunLog::charCount(c0));
  }
  std::string out;
  bool first = true;
  for (std::size_t i : selected) {
    // A skipped index leaves no empty line, since the line break is added only for a row that is
    // written.
    if (i >= rows.size()) continue;
    const auto& cells = rows[i].cells;
    const std::string& c0 = cellOf(cells, 0);
    if (!first) out += '\n';
    first = false;
    out += c0;
    // A heading below the first row may be wider than the column.
    const std::size_t chars = RunLog::charCount(c0);
    // The sizes are unsigned, so the test must precede the subtraction. With width 10, a cell of 7
    // characters gets 7 blanks; a heading of 20 gets none.
    if (width + 4 > chars) out.append(width + 4 - chars, ' ');
    out += cellOf(cells, 1);
    if (columns == 3) {
      out += "   ";
      out += cellOf(cells, 2);
    }
  }
  return out;
}

std::vector<std::string> contextMenuItems(std::size_t selectedCount, std::string_view logItem,
                                          int functionIndex, bool addAltAttributesToOpt) {
  if (selectedCount != 1 || !isFileRow(logItem)) return {};
  if (functionIndex == 0) {
    // Only function 0 has an image item; under the others an image row gets the code and page
    // items.
    if (namesImage(logItem)) return {"View Image"};
    return {addAltAttributesToOpt ? "Edit Code" : "View Code", "-", "View Page"};
  }
  return {"Edit Code", "-", "View Page"};
}

}  // namespace trimora::logs
