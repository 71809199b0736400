#pragma once
// What a selection in the log list means: the file's place (named in the
// heading of the first column), the two view buttons and their captions,
// the hint area, and which selected rows must leave the selection because
// they name no file.

#include <cstddef>
#include <string>
#include <vector>

namespace trimora::logs {

inline constexpr const char* kHeadingFile = "File";
inline constexpr const char* kHeadingOutput = "File (in Rerozovar Output folder)";
inline constexpr const char* kHeadingDuplicate = "File (in duplicate web folder)";
inline constexpr const char* kHeadingOriginal = "File (in original web folder)";

inline constexpr const char* kViewPage = "View &Page";
inline constexpr const char* kViewImage = "View Ima&ge";

inline constexpr const char* kEditCodeAdvice =
    "You may press the Edit Code button to edit the code in a resizable text window and save "
    "the changes.";

struct SelectionInput {
  int functionIndex = 0;
  // Cells 0 and 1 of every selected row, in list order.
  std::vector<std::string> selectedCell0, selectedCell1;
  bool savePathDiffers = false;  // the run wrote elsewhere than the output folder now is
  bool sweep = false;            // also drop the other non-file rows (no job, no history log)
};

struct SelectionOutcome {
  // Positions (in selectedCell0) of the rows to deselect.
  std::vector<std::size_t> deselect;
  std::string logItem;  // cell 0 of the current (lowest selected) row, "" for none
  bool logItemOut = false;
  bool fileInOrigWF = false;
  std::string heading = kHeadingFile;
  bool viewEnabled = false, viewCodeEnabled = false;
  std::string viewCaption = kViewPage;
  bool hintsEnabled = true;
  bool editCodeAdvice = false;  // show kEditCodeAdvice (and disable the editor's Find Next)
};

SelectionOutcome selectionOutcome(const SelectionInput& in);

}  // namespace trimora::logs
