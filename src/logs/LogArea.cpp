/*
 * Chooses the hint texts from the selected function and from what the log shows. The functions
 * share no state and only return text; displaying it is left to the caller.
 */
#include "logs/LogArea.h"

#include "app/GlobalThings.h"
#include "processing/RunLog.h"
#include "settings/SmartHandling.h"

namespace trimora::logs {

std::string functionHint(int functionIndex, bool externalLinkChecking) {
  const std::string in = "In " + GlobalThings::Prefs();
  switch (functionIndex) {
    case 1:
      return "You have selected the Check Tags function.\n" + in +
             " - under the Miscellaneous tab - you can choose additional options.";
    case 2:
      return "You have selected the Check for Broken Links function.\n" +
             (externalLinkChecking
                  ? std::string("Broken external links will be displayed in bold text.")
                  : in + " - under the Miscellaneous tab - you can choose to check external "
                         "links as well.");
    default:
      // Index 0 and any value other than 1 or 2 end up here.
      return "You have selected the Optimize function.\n" + in +
             " - under the Rerozovar tab - you can choose your options.";
  }
}

std::string_view closingHint(bool historyLogVisible, std::size_t rows, std::string_view firstCell0,
                             int functionIndex) {
  // Decided first, so the current log's rows and first cell play no part while a history log is
  // visible.
  if (historyLogVisible) return kViewHint;
  // firstCell0 is looked at only when there is a row for it to come from.
  if (rows > 0 && RunLog::charCount(firstCell0) > 4)
    return functionIndex == 0 ? kViewHint : kViewOrEditHint;
  return kDefaultHint;
}

std::string_view jobStartHint(int functionIndex) {
  return functionIndex == 2 ? kLinkCheckJobHint : kDefaultHint;
}

}  // namespace trimora::logs
