#pragma once
// Runs the markup steps over one page in the order of the page optimizer,
// with the block protection around them, for tests and benchmarks that need
// the steps without the rest of the pipeline (files, logs, images).

#include <string>
#include <string_view>

#include "app/RunObserver.h"
#include "rerozovar/PageJob.h"
#include "rerozovar/steps/Steps.h"
#include "settings/Settings.h"
#include "text/Text.h"

namespace trimora::testing {

// Every markup option on (the XHTML override off, as it turns quotes off).
inline Settings allMarkupOptions() {
  Settings s;
  for (const char* name :
       {"EncodeEmail", "RemoveCommentsJS", "RemoveBlockCommentsJS", "OptimizeJS",
        "RemoveRedundantTags", "AddWHAttributesToOpt", "AddAltAttributesToOpt",
        "RemoveCommentsHTML", "RemoveMacromediaComments", "RemoveSpace", "RemoveQuotes",
        "AllTabs", "RemoveOptionalEndTags", "RemoveReturns", "AllReturns"})
    s.set(name, true);
  return s;
}

inline bool needsSeparation(std::string_view name, std::string_view page) {
  using text::contains;
  if (!contains(name, ".js") && !contains(name, ".vbs") && !contains(name, ".css") &&
      !contains(name, ".php") && !contains(name, ".asp") && !contains(name, ".las"))
    return true;
  if (contains(name, ".php")) return false;
  return contains(page.substr(0, 3000), "<HTML") || contains(page, "</TABLE>\r") ||
         contains(page, "</DIV>\r") || contains(page, "</SPAN>\r");
}

// The page (any line ends) through steps 12 to 28 and back; written with LF.
inline std::string runMarkupSteps(const std::string& page, const std::string& name,
                                  const Settings& settings, OptimizeRun& run,
                                  RunObserver& observer = nullObserver()) {
  PageJob job(settings, observer, run);
  job.PageName = name;
  job.text = text::normalizeLineEnds(page, "\r");
  job.handled = true;
  job.isSeparated = needsSeparation(name, job.text);
  if (job.isSeparated) job.text = job.blocks.Separation(job.text, "", name, observer);
  namespace O = OptimizeModule;
  O::EncodeEmailAddresses(job);
  O::RemoveCodeComments(job);
  O::OptimizeCode(job);
  O::ReplaceFixedEntities(job);
  O::RemoveEditorTags(job);
  O::CompleteImageAttributes(job);
  O::RemoveHTMLComments(job);
  O::CompactStyleAttributes(job);
  O::PageIsXHTML(job);
  O::RemoveQuotationMarks(job);
  O::RemoveTemplateComments(job);
  O::CollapseSpaceRuns(job);
  O::RemoveTabs(job);
  O::TidyTagSpacing(job);
  O::RemoveEndTags(job);
  O::RemoveLineBreaks(job);
  O::RemoveMarkupSpace(job);
  O::RemoveEmptyElements(job);
  if (job.isSeparated) job.text = job.blocks.Recombination(job.text);
  if (job.isCorrupt()) return page;
  return text::normalizeLineEnds(job.text, "\n");
}

}  // namespace trimora::testing
