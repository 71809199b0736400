#include "logs/LogFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "logs/LogLines.h"
#include "processing/RunLog.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::logs {

platform::FileResult saveCurrentLog(const std::string& path, std::string_view currentLog) {
  return platform::saveChosenFile(path, text::normalizeLineEnds(currentLog, "\n"));
}

platform::FileResult copyHistoryLog(const std::string& historyLog, const std::string& copy) {
  std::string bytes;
  platform::FileResult r = platform::readFile(historyLog, bytes);
  if (!r) return r;
  return platform::saveChosenFile(copy, bytes);
}

platform::FileResult clearHistoryLog(const std::string& historyLog) {
  struct stat st {};
  if (::stat(historyLog.c_str(), &st) != 0) return {false, std::strerror(errno), errno};
  if (!S_ISREG(st.st_mode)) return {false, "it is not a file"};
  // The user asked for this log to be emptied: a lock of its owner's is
  // lifted for the write and put back afterwards.
  const bool locked = (st.st_mode & S_IWUSR) == 0;
  if (locked && ::chmod(historyLog.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return {false, std::strerror(errno), errno};
  platform::FileResult r = platform::overwriteFile(historyLog, "");
  if (locked) ::chmod(historyLog.c_str(), st.st_mode & 07777);
  return r;
}

long long fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

namespace {

// Where the run's block after the one at from begins: the next line that
// begins with the header; the end when there is none.
std::size_t nextBlock(std::string_view bytes, std::size_t from) {
  for (std::size_t at = bytes.find(RunLog::kHeaderStart, from + 1); at != std::string_view::npos;
       at = bytes.find(RunLog::kHeaderStart, at + 1))
    if (bytes[at - 1] == '\n' || bytes[at - 1] == '\r') return at;
  return bytes.size();
}

}  // namespace

std::string historyText(std::string_view bytes) {
  // Each run's block as it was written: a block of an older version in Mac
  // Roman leaves the UTF-8 of every other block as it is.
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = nextBlock(bytes, at);
    const std::string_view block = bytes.substr(at, end - at);
    std::optional<std::string> mac;
    if (!text::isValidUtf8(block)) mac = text::decode(block, "macintosh");
    if (mac) text += *mac;
    else text += block;
    at = end;
  }
  return text;
}

std::vector<LogListRow> historyRows(std::string_view bytes) {
  const std::string text = historyText(bytes);
  std::vector<LogListRow> rows;
  for (std::string_view line : splitLines(text)) rows.push_back(historyRow(line));
  return rows;
}

}  // namespace trimora::logs
