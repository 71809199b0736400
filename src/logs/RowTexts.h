#pragma once
// The texts made from log rows: what a double-click copies, what a drag of
// the selected rows carries, and the items of a row's contextual menu.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunObserver.h"

namespace trimora::logs {

struct RowCopy {
  std::string text;   // for the clipboard
  std::string label;  // "Log Line Copied" or "URL Copied"; "" when nothing is copied
};

// The copy of one row of a list of `columns` columns. boldLink: the row is a
// bold link row (a link check's result cell shown in bold), of which only
// the first link between double quotes is copied.
RowCopy copyText(const std::vector<std::string>& cells, int columns, bool boldLink);

// The selected rows (indices in list order) as aligned plain text: cell 0,
// blanks up to the common width plus four, cell 1 and, with three columns,
// three blanks and cell 2; lines joined by LF, none at the end. The common
// width is the first row's cell 0, raised by every cell 0 of a row that is
// no heading (isHeading); widths count characters.
std::string dragText(const std::vector<LogListRow>& rows, const std::vector<std::size_t>& selected,
                     int columns);

// The contextual menu of the log list, top to bottom ("-" a separator):
// nothing unless exactly one file row is selected. logItem is cell 0 of the
// selected row.
std::vector<std::string> contextMenuItems(std::size_t selectedCount, std::string_view logItem,
                                          int functionIndex, bool addAltAttributesToOpt);

}  // namespace trimora::logs
