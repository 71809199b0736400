// HTML comment removal.
#include <string>

#include "app/FileKinds.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/steps/HydratedMarkup.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

// The comment holds a block marker or server code ("<?", "<%": on a page
// that was not separated it still runs), "Instance", "Template",
// "Copyright" (any case), "{", ";" before a return, "FIELDVALUE:",
// "ERRORMSG:" or "VALIDATIONERROR": one look at each byte for the piece it
// may begin.
bool holdsProtectingText(std::string_view c) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    const std::string_view rest = c.substr(i);
    switch (c[i]) {
      case '{': return true;
      case ';': if (rest.starts_with(";\r")) return true; break;
      case '<':
        if (rest.starts_with(BlockMarker::prefix) || rest.starts_with("<?") ||
            rest.starts_with("<%"))
          return true;
        break;
      case 'I': if (rest.starts_with("Instance")) return true; break;
      case 'T': if (rest.starts_with("Template")) return true; break;
      case 'C':
      case 'c': if (text::startsWithCI(rest, "Copyright")) return true; break;
      case 'F': if (rest.starts_with("FIELDVALUE:")) return true; break;
      case 'E': if (rest.starts_with("ERRORMSG:")) return true; break;
      case 'V': if (rest.starts_with("VALIDATIONERROR")) return true; break;
      default: break;
    }
  }
  return false;
}

// A directive of server-side includes, "<!--#include virtual="x" -->" and
// its kin, written with blanks before or after the "#" too
// ("<!--# include ... -->", "<!-- #include file="x" -->"), as some servers
// read them; or a comment that a cache server reads,
// "<!--esi <esi:include src="x"/> -->". The server replaces it with what it
// names or chooses markup by it, so without it a page loses its header or
// shows every branch of an "#if". Editor marks such as
// "<!-- #BeginEditable" are known by their names, which no server reads.
bool isServerDirective(std::string_view c) {
  if (c.starts_with("<!--esi") && c.size() > 7 && isSpaceByte(c[7])) return true;
  if (!c.starts_with("<!--")) return false;
  std::size_t begin = 4;
  while (begin < c.size() && isSpaceByte(c[begin])) ++begin;
  if (begin == c.size() || c[begin] != '#') return false;
  ++begin;
  while (begin < c.size() && isSpaceByte(c[begin])) ++begin;
  std::size_t end = begin;
  while (end < c.size() && text::lowerAscii(c[end]) >= 'a' && text::lowerAscii(c[end]) <= 'z')
    ++end;
  const std::string_view name = c.substr(begin, end - begin);
  if (end < c.size() && !isSpaceByte(c[end]) && c[end] != '-') return false;
  for (const std::string_view d : {"include", "echo", "if", "elif", "else", "endif", "config", "set",
                                   "exec", "fsize", "flastmod", "printenv", "block", "endblock"})
    if (text::equalsCI(name, d)) return true;
  return false;
}

// The comment goes.
bool removable(std::string_view t, const Tag& tag, bool templatePage, bool hashMayGo) {
  const std::string_view c = t.substr(tag.begin, tag.end - tag.begin);
  // Unterminated, or the empty comment "<!-->", stays.
  if (!attributes::isClosedComment(c) || c == "<!-->") return false;
  if (templatePage) return true;
  const bool hasBracket = c.find('[') != npos;
  const bool hasHash = c.find('#') != npos;
  if ((hasBracket || hasHash) && !(hasHash && hashMayGo)) return false;
  if (isServerDirective(c)) return false;
  if (holdsProtectingText(c) || scriptReadsComment(c)) return false;
  // A comment that begins the text counts as standing at a line start.
  const char before = tag.begin == 0 ? '\r' : t[tag.begin - 1];
  return before == ' ' || before == '\t' || before == '\r' || before == '<' || before == '>';
}

// Halves runs of CRs outside raw spans (two become one, three two).
void halveReturns(std::string& text, const ScanOptions& options, TextWork& work) {
  if (options.wholeCode) return;  // nothing of it is markup
  replaceOutsideRawIn(text, "\r\r", "\r", options, work, true);
}

}  // namespace

void removeHTMLComments(std::string& text, std::string_view pageName, bool removeHashComments,
                        const ScanOptions& options, TextWork& work) {
  const bool templatePage = FileKinds::nameHas(pageName, ".tpl");
  const bool hashMayGo = removeHashComments && !FileKinds::nameHas(pageName, ".spm");
  const std::string_view t = text;
  // With a scan in hand its tags tell where the comments are.
  if (!options.wholeCode && (work.has(t, options) || text::containsBytes(t, "<!--"))) {
    const MarkupScan& scan = work.scan(t, options);
    Rewrite w(t, work);
    bool follows = true;
    for (const Tag& tag : scan.tags()) {
      if (tag.name == "!--" && removable(t, tag, templatePage, hashMayGo))
        follows &= w.eraseTag(tag, scan);
    }
    w.finish(text, follows);
  }
  halveReturns(text, options, work);
}

std::string removeHTMLComments(std::string_view t, std::string_view pageName,
                               bool removeHashComments, const ScanOptions& options) {
  return onCopy(t, [&](std::string& s, TextWork& w) {
    removeHTMLComments(s, pageName, removeHashComments, options, w);
  });
}

}  // namespace trimora::markup
