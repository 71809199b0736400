#pragma once
// The log files the user keeps: the current log saved under a name of the
// user's, a history log copied byte for byte, a history log emptied, and a
// history log read into rows. Every write goes through the writer of the
// user's files (platform::overwriteFile): a link stays a link, the file
// keeps its owner, mode and labels, a failed write leaves it as it was;
// every failure is returned, never passed over.

#include <string>
#include <string_view>
#include <vector>

#include "app/RunObserver.h"
#include "platform/Files.h"

namespace trimora::logs {

// The current log with LF line ends, as it stands otherwise.
platform::FileResult saveCurrentLog(const std::string& path, std::string_view currentLog);

// The history log's bytes into a new file (an existing one is replaced).
platform::FileResult copyHistoryLog(const std::string& historyLog, const std::string& copy);

// The history log made empty, keeping its name and mode. A log its owner
// locked (no write permission) is emptied too and stays locked: the user
// asked for it.
platform::FileResult clearHistoryLog(const std::string& historyLog);

// Its size in bytes; -1 when there is no such file.
long long fileSize(const std::string& path);

// A history log's bytes as text, decided run block by run block (each
// begins with its header line): a block in UTF-8 as it stands, one that is
// not valid UTF-8 (an older version's) as Mac Roman. Decided by the file
// alone, never by the pages a run handled last.
std::string historyText(std::string_view bytes);

// Rows of a history log's bytes, one per line (historyText, historyRow).
std::vector<LogListRow> historyRows(std::string_view bytes);

// The notice for a history log larger than this many bytes.
inline constexpr long long kHistoryLogNoticeSize = 10'486'000;

}  // namespace trimora::logs
