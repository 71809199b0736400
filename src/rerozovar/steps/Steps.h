#pragma once
// The markup and code steps of the page optimizer, in the order in which
// OptimizeModule::OptimizeFile runs them. Each works on the page job in
// place (see PageJob.h for the conventions); the frame decides which pages
// reach a step, the step reads its own settings.

#include "rerozovar/PageJob.h"

namespace trimora::OptimizeModule {

// Separated pages, EncodeEmail.
void EncodeEmailAddresses(PageJob& job);
// Block stores; on a page that was not separated, the whole text of a
// script, style-sheet or server-code page. RemoveCommentsJS.
void RemoveCodeComments(PageJob& job);
// Block stores and unseparated code pages, through the minifiers. OptimizeJS.
void OptimizeCode(PageJob& job);
// Every handled text page.
void ReplaceFixedEntities(PageJob& job);
// Every handled text page. RemoveRedundantTags.
void RemoveEditorTags(PageJob& job);
// Separated pages. AddWHAttributesToOpt, AddAltAttributesToOpt (alt only on
// ".htm" names).
void CompleteImageAttributes(PageJob& job);
// Handled pages whose name holds none of ".js", ".vbs", ".css".
// RemoveCommentsHTML, RemoveMacromediaComments.
void RemoveHTMLComments(PageJob& job);
// Separated pages. RemoveSpace.
void CompactStyleAttributes(PageJob& job);
// Separated pages; sets job.isXHTML. AllCodeXHTML.
void PageIsXHTML(PageJob& job);
// Separated pages that are not XHTML. RemoveQuotes.
void RemoveQuotationMarks(PageJob& job);
// Handled pages whose name holds ".tpl". RemoveCommentsJS.
void RemoveTemplateComments(PageJob& job);
// Separated pages without "<csp:". RemoveSpace.
void CollapseSpaceRuns(PageJob& job);
// Handled pages (and three block stores). RemoveSpace, AllTabs.
void RemoveTabs(PageJob& job);
// Separated pages.
void TidyTagSpacing(PageJob& job);
// Separated pages that are not XHTML. RemoveOptionalEndTags.
void RemoveEndTags(PageJob& job);
// Separated pages. RemoveReturns, AllReturns.
void RemoveLineBreaks(PageJob& job);
// Separated pages. RemoveSpace.
void RemoveMarkupSpace(PageJob& job);
// Separated pages. RemoveRedundantTags.
void RemoveEmptyElements(PageJob& job);

}  // namespace trimora::OptimizeModule
