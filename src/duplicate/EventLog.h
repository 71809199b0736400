#pragma once
// The text of the duplicate-folder jobs' event log: the header, the
// short forms of the paths in its lines, and its closing blocks. Lines end
// with LF, the line end of the program's own files.

#include <ctime>
#include <string>
#include <string_view>

namespace trimora::dup::EventLog {

// Every header holds it; it tells an event log from a page's code shown
// in the same field (searched byte for byte).
inline constexpr std::string_view kMarker = " LOG  ";
inline constexpr std::string_view kTitle = "DUPLICATE WEB FOLDER LOG  ";
inline constexpr std::string_view kSeparator =
    "--------------------------------------------------------------------";

// "-label- " for the current row of a web-folder menu of more than one
// row (the label is the row's text before "   |   "), "" otherwise.
std::string webFolderTag(int menuRows, std::string_view currentRowText);

// jobWord ("SYNCHRONIZE ", "REFRESH " or "") + tag + title + date + " - " +
// time + an empty line. Date and time in the locale's short forms.
std::string header(std::string_view jobWord, std::string_view tag, std::time_t start);

// The first occurrence of the output folder's path (letter case ignored)
// becomes "Rerozovar Output/".
std::string duplicateShortForm(std::string_view line, std::string_view outputPath);

// The folder two levels above the web folder ("/home/u/" for
// "/home/u/Sites/shop/"); "" for a web folder too close to the root.
std::string pathPrefix(std::string_view webFolderPath);
// The first occurrence of the prefix (letter case ignored) removed.
std::string webFolderShortForm(std::string_view line, std::string_view prefix);

// True when the field holds a page's code rather than a log, so a new job
// starts on an empty field: it holds "<", "{" or "-rw" (case ignored).
bool emptiesCodeField(std::string_view codeFieldText);

// Closing blocks; each starts with a line of one blank.
inline constexpr std::string_view kPendingOptimization =
    " \n\nATTENTION: Files indicated as to be optimized yet should be optimized now,\n"
    "by selecting 'Entire Web Folder' and 'Smart Handling' in Date + Time mode.\n";
inline constexpr std::string_view kAborted = " \nAborted by user.\n";
inline constexpr std::string_view kAbortedNoAction =
    " \nAborted by user. No actions were required so far.\n";
inline constexpr std::string_view kNoAction = " \nNo actions were required.\n";
std::string separatorBlock();

// What the caller appends after it has started the optimize run that the
// follow-up question asked for.
std::string optimizedNowNotice(bool optimizeJPEGimages);

}  // namespace trimora::dup::EventLog
