#pragma once
// The log area's words: the Hide button's captions (which name what a
// press does), the hints it writes, and which hint ends a press.

#include <string>
#include <string_view>

#include "app/ControlEnabling.h"

namespace trimora::logs {

inline constexpr std::string_view kHideCurrentLog = "Hi&de Current Log";
inline constexpr std::string_view kShowCurrentLog = "Show C&urrent Log";
inline constexpr std::string_view kHideHistoryLog = "Hi&de History Log";
inline constexpr std::string_view kHideCode = "Hi&de Code";
inline constexpr std::string_view kHideSyncLog = "Hi&de Sync Log";
inline constexpr std::string_view kHideRefreshLog = "Hi&de Refresh Log";
// Over the log of a duplication that had something to say.
inline constexpr std::string_view kHideDuplicateLog = "Hi&de Duplicate Log";
// kHideShowCaption ("Hide/Show", always disabled) is in app/ControlEnabling.h.

inline constexpr std::string_view kViewHint =
    "Select the line in the Log that refers to the file you want to view.";
inline constexpr std::string_view kViewOrEditHint =
    "Select the line in the Log that refers to the file you want to view or edit.";
inline constexpr std::string_view kRetrievingCurrentLog = "Retrieving your current log...";

inline constexpr std::string_view kViewCode = kViewCodeCaption;
inline constexpr std::string_view kEditCode = kEditCodeCaption;
// The code button's caption: the optimizer's code is only viewed, unless
// alt attributes are added while optimizing; the checkers' code is edited.
inline std::string_view viewCodeCaption(int functionIndex, bool addAltAttributesToOpt) {
  return functionIndex == 0 && !addAltAttributesToOpt ? kViewCode : kEditCode;
}

// The hint a function's layout writes: a first line, a line break and a
// second line. externalLinkChecking matters for function 2 only.
std::string functionHint(int functionIndex, bool externalLinkChecking);

// The hint after a press of the Hide button: the view hint over a history
// log; over a current log whose first row names something (more than four
// characters), the view hint under the optimizer and the view-or-edit hint
// under the checkers; else the default hint.
std::string_view closingHint(bool historyLogVisible, std::size_t rows, std::string_view firstCell0,
                             int functionIndex);

// The hint while a duplicate-folder job runs: the default hint, or under
// the link check, which has no entire-web-folder scope, its shorter form.
inline constexpr std::string_view kLinkCheckJobHint =
    "Choose a function from the drop down menu at left and select a file or a folder.";
std::string_view jobStartHint(int functionIndex);

}  // namespace trimora::logs
