// Placeholders: each step leaves the page as it is until it is written.
#include "rerozovar/steps/Steps.h"

namespace trimora::OptimizeModule {

void EncodeEmailAddresses(PageJob&) {}
void RemoveCodeComments(PageJob&) {}
void OptimizeCode(PageJob&) {}
void ReplaceFixedEntities(PageJob&) {}
void RemoveEditorTags(PageJob&) {}
void CompleteImageAttributes(PageJob&) {}
void RemoveHTMLComments(PageJob&) {}
void CompactStyleAttributes(PageJob&) {}
void PageIsXHTML(PageJob&) {}
void RemoveQuotationMarks(PageJob&) {}
void RemoveTemplateComments(PageJob&) {}
void CollapseSpaceRuns(PageJob&) {}
void RemoveTabs(PageJob&) {}
void TidyTagSpacing(PageJob&) {}
void RemoveEndTags(PageJob&) {}
void RemoveLineBreaks(PageJob&) {}
void RemoveMarkupSpace(PageJob&) {}
void RemoveEmptyElements(PageJob&) {}

}  // namespace trimora::OptimizeModule
