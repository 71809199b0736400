#include "logs/LogFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "logs/LogLines.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::logs {

platform::FileResult saveCurrentLog(const std::string& path, std::string_view currentLog) {
  return platform::overwriteFile(path, text::normalizeLineEnds(currentLog, "\n"), {.missingOk = true, .within = {}});
}

platform::FileResult copyHistoryLog(const std::string& historyLog, const std::string& copy) {
  std::string bytes;
  platform::FileResult r = platform::readFile(historyLog, bytes);
  if (!r) return r;
  return platform::overwriteFile(copy, bytes, {.missingOk = true, .within = {}});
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

std::string historyText(std::string_view bytes) {
  if (!text::isValidUtf8(bytes))
    if (auto mac = text::decode(bytes, "macintosh")) return std::move(*mac);
  return std::string(bytes);
}

std::vector<LogListRow> historyRows(std::string_view bytes) {
  const std::string text = historyText(bytes);
  std::vector<LogListRow> rows;
  for (std::string_view line : splitLines(text)) rows.push_back(historyRow(line));
  return rows;
}

}  // namespace trimora::logs
