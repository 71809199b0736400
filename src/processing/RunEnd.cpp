#include "processing/RunEnd.h"

#include "text/Text.h"

namespace trimora {

namespace {

constexpr const char* kDropSpotHint =
    "Choose a function from the drop down menu at left and select a file, a folder or the "
    "entire web folder. Or drag your stuff to this DROP SPOT.";
constexpr const char* kNoLogLines = "No Log lines available for selection.";
constexpr const char* kSelectLineView =
    "Select the line in the Log that refers to the file you want to view.";
constexpr const char* kSelectLineEdit =
    "Select the line in the Log that refers to the file you want to view or edit.";
constexpr const char* kHideCurrentLog = "Hi&de Current Log";

// The hint after a run that went through its finishing; the later cases
// win over the earlier ones.
std::string finishedHint(const RunEndReport& r) {
  const bool optimize = r.function == RunFunction::Optimize;
  const std::string& c00 = r.firstRowFile;
  std::string hint = optimize ? kSelectLineView : kSelectLineEdit;
  if (r.loggedRows == 0 || r.firstRowIsNotice) hint = kNoLogLines;
  if (r.loggedRows == 0 && text::contains(c00, "No files have been changed"))
    hint = optimize ? "Smart Handling is on. No files needed to be optimized because no files "
                      "have been changed."
                    : "Smart Handling is on. No files needed to be checked because no files have "
                      "been changed.";
  if (r.loggedRows == 1 && !c00.empty() && c00.back() == '*')
    hint = optimize ? kSelectLineView : kSelectLineEdit;
  if (r.function == RunFunction::CheckLinks && r.loggedRows >= 1 && r.externalLinkChecking &&
      !text::equalsCI(r.firstRowResult, "No problems were found.") && r.badExtLink)
    hint =
        "Select the line in the Log that refers to the file you want to view or edit.  Or "
        "double-click a bold line to copy the URL and paste it in your browser to check the "
        "link yourself.";
  return hint;
}

}  // namespace

void decideEndDisplay(RunEndReport& r) {
  using Ending = RunEndReport::Ending;
  r.smartHandlingEnabled = r.scope != RunScope::File;
  switch (r.ending) {
    case Ending::Finished:
      r.hint = finishedHint(r);
      r.viewCodeCaption = r.function == RunFunction::Optimize && !r.addAltAttributesToOpt
                              ? "&View Code"
                              : "&Edit Code";
      if (r.loggedRows > 0) {
        r.hideButtonEnabled = true;
        r.hideButtonCaption = kHideCurrentLog;
      }
      if (r.chosenItem.empty())
        r.sameAgain = 0;
      else if (r.scope != RunScope::WebFolder)
        r.sameAgain = 1;
      break;
    case Ending::Aborted:
      r.hint = kDropSpotHint;
      r.hideButtonEnabled = true;
      r.hideButtonCaption = kHideCurrentLog;
      r.sameAgain = 0;
      break;
    case Ending::Stopped:
    case Ending::Failed:
      // An unexpected error leaves the hint as it was.
      if (!r.unexpectedError) r.hint = kDropSpotHint;
      break;
  }
}

}  // namespace trimora
