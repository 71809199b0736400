#pragma once
// Log rows read back from text: the current log of a web folder and
// function (as the run stores it) and the lines of a history log file.
//
// Both texts hold one line per row: cell 0 filled with blanks to a common
// width, a TAB, cell 1 and, for the optimizer, a TAB and cell 2. Every line
// end (LF, CR, CR LF) ends a line, so logs written by older versions load.

#include <string>
#include <string_view>
#include <vector>

#include "app/RunObserver.h"

namespace trimora::logs {

// One line of a stored current log as a row (the log has one row per
// line): blanks trimmed at both ends, cell 0 trimmed, cell 1 as it stands
// (the blanks that right-align a byte count stay), cell 2 when the line has
// a non-empty third field.
LogListRow currentLogRow(std::string_view line);

// One history-log line as a row: cell 0 without the blanks that fill it to
// the column (the run of blanks before the first TAB), cell 1 as it stands,
// cell 2 when non-empty. A line without TAB (a run's header, the line of
// one blank that ends a block) is cell 0 as it stands.
LogListRow historyRow(std::string_view line);

// The lines of a text, split at every line end; a final line end starts no
// further line.
std::vector<std::string_view> splitLines(std::string_view text);

// "Rerozovar History Log", "Tag Checker History Log", "Link Checker
// History Log": the title by which messages name a function's history log.
std::string historyLogTitle(int functionIndex);

}  // namespace trimora::logs
