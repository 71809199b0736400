// The step as it was first written (src/rerozovar/steps/Comments.cpp), for the
// comparison tests of OldSteps.h.
// HTML comment removal.
#include <string>

#include "rerozovar/BlockProtection.h"
#include "rerozovar/steps/HydratedMarkup.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "rerozovar/steps/OldSteps.h"
#include "text/Text.h"

namespace trimora::markup::old {

namespace {

using text::npos;

bool holdsProtectingText(std::string_view c) {
  return text::containsBytes(c, BlockMarker::prefix) || text::containsBytes(c, "<?") ||
         text::containsBytes(c, "<%") || text::containsBytes(c, "Instance") ||
         text::containsBytes(c, "Template") || text::contains(c, "Copyright") ||
         c.find('{') != npos || text::containsBytes(c, ";\r") ||
         text::containsBytes(c, "FIELDVALUE:") || text::containsBytes(c, "ERRORMSG:") ||
         text::containsBytes(c, "VALIDATIONERROR");
}

// Halves runs of CRs outside raw spans (two become one, three two).
std::string halveReturns(std::string_view t, const ScanOptions& options) {
  if (!text::containsBytes(t, "\r\r")) return std::string(t);
  // The scan is built from the text passed in, because removing comments has shifted the offsets
  // of any earlier scan.
  const MarkupScan scan(t, options);
  return replaceWhere(t, "\r\r", "\r", scan, false, [](std::size_t) { return true; });
}

}  // namespace

// Copies the text between removed comments into a new string. On a template page every terminated,
// non-empty comment goes, and none of the keep tests below run.
std::string removeHTMLComments(std::string_view t, std::string_view pageName,
                               bool removeHashComments, const ScanOptions& options) {
  const bool templatePage = text::contains(pageName, ".tpl");
  const bool hashMayGo = removeHashComments && !text::contains(pageName, ".spm");
  std::string out;
  if (text::containsBytes(t, "<!--") && !options.wholeCode) {
    const MarkupScan scan(t, options);
    out.reserve(t.size());
    // End of the last removed comment. Kept comments travel with the text around them: "a <!--x-->
    // b" appends "a ", sets this to 10, and the tail adds " b".
    std::size_t copied = 0;
    for (const Tag& tag : scan.tags()) {
      if (tag.name != "!--") continue;
      const std::string_view c = t.substr(tag.begin, tag.end - tag.begin);
      // Unterminated, or the empty comment "<!-->", stays.
      if (c.size() < 5 || !c.ends_with("-->") || c == "<!-->") continue;
      bool remove;
      if (templatePage) {
        remove = true;
      } else {
        const bool hasBracket = c.find('[') != npos;
        const bool hasHash = c.find('#') != npos;
        // A "[" alone keeps the comment, as in "<!--[if IE]>". With hashMayGo, a "#" lifts that,
        // even beside a "[", and the tests below decide.
        if ((hasBracket || hasHash) && !(hasHash && hashMayGo)) {
          remove = false;
        } else if (holdsProtectingText(c) || scriptReadsComment(c)) {
          remove = false;
        } else {
          // A comment that begins the text counts as standing at a line start.
          const char before = tag.begin == 0 ? '\r' : t[tag.begin - 1];
          // Looks at the source, not the output: in "a<!--x--><!--y-->" the first stays after "a",
          // the second goes after ">".
          remove = before == ' ' || before == '\t' || before == '\r' || before == '<' ||
                   before == '>';
        }
      }
      if (!remove) continue;
      out.append(t.substr(copied, tag.begin - copied));
      copied = tag.end;
    }
    out.append(t.substr(copied));
  } else {
    out.assign(t);
  }
  // Removing a comment can join two returns: "\r<!--x-->\r" leaves "\r\r", which becomes "\r"
  // here.
  return halveReturns(out, options);
}

}  // namespace trimora::markup::old
