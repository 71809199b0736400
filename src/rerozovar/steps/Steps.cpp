// The markup and code steps on the page job: settings, guards and status
// texts here; the text work in MarkupSteps.h.
#include "rerozovar/steps/Steps.h"

#include "app/FileKinds.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::OptimizeModule {

namespace {

bool nameHas(const PageJob& job, std::string_view kind) {
  return FileKinds::nameHas(job.PageName, kind);
}

// Used by the steps that can also meet a page that was not separated. The options matter there:
// with wholeCode set, markup::removeTabs reads the text through the code lexer instead of scanning
// it for tags.
markup::ScanOptions scanOptions(const PageJob& job) {
  return markup::scanOptionsFor(job.isSeparated, job.PageName);
}

}  // namespace

// As in the other steps, the guards come before the status call, so a step that is switched off
// announces nothing.
void EncodeEmailAddresses(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("EncodeEmail")) return;
  job.status("Encoding email addresses");
  markup::encodeEmailAddresses(job.text, job.textWork);
}

// Handles the code in the block stores first, then the page text itself if that is code. The
// appStr store is not in the list here, though OptimizeCode does take it.
void RemoveCodeComments(PageJob& job) {
  if (!job.settings.getBool("RemoveCommentsJS")) return;
  job.status("Removing script comments");
  const CodeTools& tools = job.run.tools;
  PrepareHandling& b = job.blocks;
  // The test the XHTML steps make later, on the page as it stands now.
  const bool xhtml = job.isSeparated && markup::pageIsXHTML(job.text, job.PageName,
                                                            job.settings.getBool("AllCodeXHTML"));
  // The list holds pointers so that each result is written back into its own store. Empty stores
  // never reach the tool.
  for (std::string* store : {&b.serStr(), &b.scrStr(), &b.phpStr(), &b.styStr(), &b.aspStr(),
                             &b.CFscrStr()}) {
    if (!store->empty()) *store = tools.removeScriptComments(*store, job.PageName, xhtml);
  }
  // No XHTML flag is passed here: the one above is false whenever the page is not separated.
  if (!job.isSeparated && !job.text.empty() &&
      (nameHas(job, ".js") || nameHas(job, ".vbs") || nameHas(job, ".php") ||
       nameHas(job, ".las") || nameHas(job, ".asp") || nameHas(job, ".css")))
    job.text = tools.removeScriptComments(job.text, job.PageName);
}

// Each store goes to the tool for its kind of code, and its result replaces the store.
void OptimizeCode(PageJob& job) {
  if (!job.settings.getBool("OptimizeJS")) return;
  job.status("Optimizing script code");
  const CodeTools& tools = job.run.tools;
  PrepareHandling& b = job.blocks;
  const std::string& name = job.PageName;
  // The tool comes as a pointer to a member of CodeTools, so one helper serves the PHP, script and
  // CSS tools alike.
  auto through = [&](std::string& store, auto tool) {
    if (!store.empty()) store = (tools.*tool)(store, name);
  };
  through(b.serStr(), &CodeTools::optimizePHP);
  through(b.scrStr(), &CodeTools::optimizeScript);
  through(b.appStr(), &CodeTools::optimizePHP);
  // One "text/css" anywhere in the store lets the whole store through; without it the styles stay
  // as they are.
  if (text::contains(b.styStr(), "text/css")) through(b.styStr(), &CodeTools::optimizeCSS);
  through(b.phpStr(), &CodeTools::optimizePHP);
  through(b.aspStr(), &CodeTools::optimizePHP);
  through(b.CFscrStr(), &CodeTools::optimizeScript);
  if (job.isSeparated || job.text.empty()) return;
  // A name is of one kind at most.
  if (nameHas(job, ".js") || nameHas(job, ".vbs"))
    job.text = tools.optimizeScript(job.text, name);
  else if (nameHas(job, ".php") || nameHas(job, ".asp") || nameHas(job, ".las"))
    job.text = tools.optimizePHP(job.text, name);
  else if (nameHas(job, ".css"))
    job.text = tools.optimizeCSS(job.text, name);
}

void ReplaceFixedEntities(PageJob& job) {
  markup::replaceFixedEntities(job.text, scanOptions(job), job.textWork);
}

void RemoveEditorTags(PageJob& job) {
  if (!job.settings.getBool("RemoveRedundantTags")) return;
  job.status("Removing redundant editor tags");
  markup::removeEditorTags(job.text, scanOptions(job), job.textWork);
}

// The two passes have separate settings. When both run, the alt pass works on the text that the
// width and height pass returned.
void CompleteImageAttributes(PageJob& job) {
  if (!job.isSeparated) return;
  const CodeTools& tools = job.run.tools;
  if (job.settings.getBool("AddWHAttributesToOpt")) {
    job.status("Adding missing Width and Height attributes");
    // The tool may be unset, and calling it then would fail. The text stays as it is in that case,
    // although the status has been shown.
    if (tools.addWidthHeightAttributes)
      job.text = tools.addWidthHeightAttributes(job.run.where(), job.sourceFile, job.relPath,
                                                job.text);
  }
  if (job.settings.getBool("AddAltAttributesToOpt") && nameHas(job, ".htm")) {
    job.status("Adding missing Alt attributes");
    if (tools.addAltAttributes) job.text = tools.addAltAttributes(job.text);
  }
}

void RemoveHTMLComments(PageJob& job) {
  if (nameHas(job, ".js") || nameHas(job, ".vbs") || nameHas(job, ".css")) return;
  if (!job.settings.getBool("RemoveCommentsHTML")) return;
  job.status("Removing HTML comments", "Removing HTML comments -please wait");
  markup::removeHTMLComments(job.text, job.PageName,
                             job.settings.getBool("RemoveMacromediaComments"), scanOptions(job),
                             job.textWork);
}

// A div whose style value is "color: red; top: 0" ends with "color:red;top:0".
void CompactStyleAttributes(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("RemoveSpace")) return;
  job.status("Removing waste white space", "Removing waste white space - please wait");
  markup::compactStyleAttributes(job.text, job.textWork);
}

// Must run before RemoveQuotationMarks and RemoveEndTags, which read job.isXHTML. A page that was
// not separated keeps the flag it had.
void PageIsXHTML(PageJob& job) {
  if (!job.isSeparated) return;
  job.isXHTML =
      markup::pageIsXHTML(job.text, job.PageName, job.settings.getBool("AllCodeXHTML"));
}

// XHTML requires quotes around attribute values, hence the guard. On other pages a link to
// "page.htm" loses its quotes, while "a/b.htm" keeps them because of the slash.
void RemoveQuotationMarks(PageJob& job) {
  if (!job.isSeparated || job.isXHTML || !job.settings.getBool("RemoveQuotes")) return;
  job.status("Removing unneeded quotation marks",
             "Removing unneeded quotation marks - please wait");
  markup::removeQuotationMarks(job.text, job.textWork);
}

// The setting does not guard the whole step: with it off, the blank after "{" and the one before
// "}" are still taken out.
void RemoveTemplateComments(PageJob& job) {
  if (!nameHas(job, ".tpl")) return;
  const bool comments = job.settings.getBool("RemoveCommentsJS");
  if (comments) job.status("Removing template comments");
  markup::removeTemplateComments(job.text, comments, job.textWork);
}

// A single "<csp:" anywhere leaves all the runs of the page alone.
void CollapseSpaceRuns(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("RemoveSpace")) return;
  if (text::contains(job.text, "<csp:")) return;
  job.status("Removing waste white space", "Removing waste white space please wait");
  markup::collapseSpaceRuns(job.text, job.PageName, job.textWork);
}

// With AllTabs off, a run of tabs only shrinks: 5 tabs become 1, and 1025 become 2. With it on,
// the run goes entirely, or becomes one blank where it stands between two words.
void RemoveTabs(PageJob& job) {
  if (!job.settings.getBool("RemoveSpace")) return;
  const bool all = job.settings.getBool("AllTabs");
  if (all)
    job.status("Removing all tabs", "Removing all tabs - please wait");
  else
    job.status("Removing waste tabs");
  markup::removeTabs(job.text, all, job.PageName, scanOptions(job), job.textWork);
  // The stores with a buffer of their own: the page's keeps a page's room.
  markup::TextWork codeWork;
  PrepareHandling& b = job.blocks;
  // Only these three stores lose tabs here; the script, PHP, ASP and CFscrStr stores are not
  // touched.
  for (std::string* store : {&b.appStr(), &b.styStr(), &b.serStr()})
    markup::removeTabsInCode(*store, all, job.PageName, codeWork);
}

void TidyTagSpacing(PageJob& job) {
  if (!job.isSeparated) return;
  markup::tidyTagSpacing(job.text, job.textWork);
}

// RemoveOptionalEndTags is passed on and does not guard the step, so the markup pass runs with it
// off too. XHTML pages are left out because every element there must be closed.
void RemoveEndTags(PageJob& job) {
  if (!job.isSeparated || job.isXHTML) return;
  const bool optional = job.settings.getBool("RemoveOptionalEndTags");
  if (optional) job.status("Removing optional end tags");
  markup::removeEndTags(job.text, optional, job.textWork);
}

// RemoveReturns alone decides whether the step runs; AllReturns and RemoveSpace only shape how it
// works.
void RemoveLineBreaks(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("RemoveReturns")) return;
  job.status("Removing returns", "Removing returns - please wait");
  markup::removeLineBreaks(job.text, job.PageName, job.settings.getBool("AllReturns"),
                           job.settings.getBool("RemoveSpace"), job.textWork, job.untouchedText);
}

void RemoveMarkupSpace(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("RemoveSpace")) return;
  job.status("Removing waste white space", "Removing waste white space - please wait");
  markup::removeMarkupSpace(job.text, job.textWork);
}

void RemoveEmptyElements(PageJob& job) {
  if (!job.isSeparated || !job.settings.getBool("RemoveRedundantTags")) return;
  markup::removeEmptyElements(job.text, job.textWork);
}

}  // namespace trimora::OptimizeModule
