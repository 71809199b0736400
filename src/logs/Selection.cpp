/*
 * Works out what to show for a selection from the cells of its rows. The first selected row
 * decides captions, heading and hints; the others affect the count and, under sweep, the rows to
 * deselect. The order matters: deselect must be filled before the remaining rows are counted, and
 * the image test then corrects the view state set from that count.
 */
#include "logs/Selection.h"

#include "logs/RowKinds.h"
#include "processing/RunLog.h"
#include "text/Text.h"

namespace trimora::logs {

SelectionOutcome selectionOutcome(const SelectionInput& in) {
  SelectionOutcome out;
  const std::size_t count = in.selectedCell0.size();
  if (count) out.logItem = in.selectedCell0[0];
  const std::string& item = out.logItem;
  const bool headingOrSummary = isHeadingOrSummary(item);

  if (!isFileRow(item)) {
    // With nothing selected the item is empty and no file row either, so the count guards position
    // 0.
    if (count) out.deselect.push_back(0);
  } else {
    out.hintsEnabled = false;
  }
  if (in.sweep)
    for (std::size_t i = 1; i < count; ++i)
      if (!isFileRow(in.selectedCell0[i])) out.deselect.push_back(i);
  const std::size_t left = count - out.deselect.size();
  // A file followed by a blank row leaves 2 - 1 = 1 under sweep and enables viewing; without
  // sweep, 2 remain.
  if (left == 1 && !headingOrSummary) out.viewEnabled = out.viewCodeEnabled = isFileRow(item);

  if (namesImage(item)) {
    out.viewCaption = kViewImage;
    out.viewCodeEnabled = false;
  }

  if (RunLog::charCount(item) > 1) {
    // A label may end in blanks after its "*".
    const std::string_view label = text::rtrim(item);
    if (!label.empty() && label.back() == '*') {
      out.logItemOut = true;
      if (!headingOrSummary) out.heading = kHeadingOutput;
    } else if (!headingOrSummary && in.functionIndex == 0) {
      out.heading = in.savePathDiffers ? kHeadingOriginal : kHeadingDuplicate;
    } else if (!headingOrSummary) {
      // Every link row and every finding of the tag checker is about the
      // page in the web folder; its completions were written to the copy.
      const std::string& cell1 = in.selectedCell1.empty() ? std::string() : in.selectedCell1[0];
      out.fileInOrigWF = text::contains(cell1, " link") || !text::contains(cell1, "added ");
      out.heading = out.fileInOrigWF ? kHeadingOriginal : kHeadingDuplicate;
    }
    if (in.functionIndex > 0 && !headingOrSummary) {
      // Turns the hints back on, which the file row had turned off above.
      out.editCodeAdvice = true;
      out.hintsEnabled = true;
    }
  }
  if (!out.viewEnabled) out.viewCodeEnabled = false;
  return out;
}

}  // namespace trimora::logs
