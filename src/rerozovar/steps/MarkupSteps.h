#pragma once
// The markup steps of the page optimizer as plain text functions with
// explicit options, so each can be tried on a text alone. The PageJob steps
// of Steps.h read the settings, report the status and call these.
//
// Most steps come twice: on a text in place, writing into the buffer of a
// TextWork and taking the markup scan it keeps (the page steps' form), and
// on a text alone, returning the new one.
//
// Every function here is linear in the size of the text (a fixed number of
// passes, each continuing from where the last match ended) and never
// changes bytes of a raw span (see MarkupScan.h): quoted attribute values,
// textarea content, and on a page that was not separated its server code,
// scripts and styles.

#include <string>
#include <string_view>

#include "rerozovar/steps/MarkupScan.h"
#include "rerozovar/steps/TextWork.h"

namespace trimora::markup {

// E-mail addresses: letters, "@" and "_" become decimal character references
// ("Ab_1@x.de" -> "&#65;&#98;&#95;1&#64;&#120;.&#100;&#101;"). Addresses of
// 48 bytes or more, and every other occurrence of such a text, stay.
std::string encodeEmailAddresses(std::string_view text);
void encodeEmailAddresses(std::string& text, TextWork& work);
// The encoded form of one address.
std::string encodeAddress(std::string_view address);

// "&endash;" and "&emdash;" as the references of the dashes; "&Yacute;" as
// "&#134;" on a page holding "<X-CLARIS".
std::string replaceFixedEntities(std::string_view text, const ScanOptions& options);
void replaceFixedEntities(std::string& text, const ScanOptions& options, TextWork& work);

// Editor debris inside markup tags: editor elements, attributes and
// "<!-- Instance" comments.
std::string removeEditorTags(std::string_view text, const ScanOptions& options);
void removeEditorTags(std::string& text, const ScanOptions& options, TextWork& work);

// HTML comments, with the rules for comments that stay; then blank lines.
std::string removeHTMLComments(std::string_view text, std::string_view pageName,
                               bool removeHashComments, const ScanOptions& options);
void removeHTMLComments(std::string& text, std::string_view pageName, bool removeHashComments,
                        const ScanOptions& options, TextWork& work);

// Blanks after ":" and ";" in the style value that opens a div or span tag,
// outside the value's strings.
std::string compactStyleAttributes(std::string_view text);
void compactStyleAttributes(std::string& text, TextWork& work);

// The strings of a style value written in a double-quoted attribute, read
// left to right: quoted with ' or with a character reference for either
// quote (&quot;, &#34;, &#39;, &apos;, ...), since the attribute cannot hold
// a bare ". A backslash in a string escapes the next byte. Whatever is
// inside a string is text the style shows or a name it looks up, blanks
// included.
class DeclarationStrings {
 public:
  // The bytes from v[i] on that open, close or escape within a string
  // (then taken in), or 0 when v[i] is an ordinary byte.
  std::size_t step(std::string_view v, std::size_t i);
  bool inside() const { return quote_ != 0; }

 private:
  char quote_ = 0;  // '\'' or '"' while inside a string
};

// The page counts as XHTML (its quotes and end tags stay).
bool pageIsXHTML(std::string_view text, std::string_view pageName, bool allCodeXHTML);

// Double quotes around link targets, image sources and image sizes that
// read the same without them.
std::string removeQuotationMarks(std::string_view text);
void removeQuotationMarks(std::string& text, TextWork& work);
// The value between quotes may stand without them.
bool valueSafeUnquoted(std::string_view value);

// Template pages: "{* *}" comments (when removeComments), then "{ " and " }".
std::string removeTemplateComments(std::string_view text, bool removeComments);
void removeTemplateComments(std::string& text, bool removeComments, TextWork& work);

// Runs of blanks as one blank; on ".cf" pages blanks around "=" before a quote.
std::string collapseSpaceRuns(std::string_view text, std::string_view pageName);
void collapseSpaceRuns(std::string& text, std::string_view pageName, TextWork& work);

// The clean-up of a page that could not be protected, on the page as it
// was read (its own line ends): every run of tabs and of returns shortened
// as ten halvings would (up to 1024 become one), a tab before a return
// dropped, and a run of 2 to 1275 blanks before "<" made one blank. Only
// markup changes: the content of scripts, styles, server code,
// preformatted text and text areas, quoted attribute values, and a block
// that is never closed (to the end of the page) stay byte for byte.
std::string removeWasteSpaceFromCopy(std::string_view copy);

// Tabs: in all-tabs mode a tab between two non-blank bytes becomes one blank
// and every other tab goes; otherwise runs of tabs are shortened. The page
// name tells the language of a code page.
std::string removeTabs(std::string_view text, bool allTabs, std::string_view pageName,
                       const ScanOptions& options);
void removeTabs(std::string& text, bool allTabs, std::string_view pageName,
                const ScanOptions& options, TextWork& work);
// The same for code in a block store: literals, and code that cannot be
// read, are left alone.
std::string removeTabsInCode(std::string_view code, bool allTabs, std::string_view pageName);
void removeTabsInCode(std::string& code, bool allTabs, std::string_view pageName,
                      TextWork& work);

// Blanks next to tag brackets and around "=" of HREF, SRC and DATA.
std::string tidyTagSpacing(std::string_view text);
void tidyTagSpacing(std::string& text, TextWork& work);
// Void end tags; optional end tags when removeOptional, each only where
// what follows it ends its element just as well.
std::string removeEndTags(std::string_view text, bool removeOptional);
void removeEndTags(std::string& text, bool removeOptional, TextWork& work);
// Whether the optional end tag tags[at] of the scan of `text` may go: only
// white space stands between it and the next tag, and that tag (or the end
// of the text) closes the element as the end tag did. Otherwise a browser
// reads what follows into the element: rows after "</thead>" become head
// rows, text or a paragraph after "</dd>" moves into the definition.
bool optionalEndTagMayGo(std::string_view text, const std::vector<Tag>& tags, std::size_t at);

// Line breaks: runs always; in all-returns mode also those that render
// nothing. pageAsRead (the whole page, its scripts included; the text when
// empty) tells whether the page loads a renderer of TeX math, whose
// comments end at a return that then stays.
std::string removeLineBreaks(std::string_view text, std::string_view pageName, bool allReturns,
                             bool removeSpace, std::string_view pageAsRead = {});
void removeLineBreaks(std::string& text, std::string_view pageName, bool allReturns,
                      bool removeSpace, TextWork& work, std::string_view pageAsRead = {});

// Final blank passes.
std::string removeMarkupSpace(std::string_view text);
void removeMarkupSpace(std::string& text, TextWork& work);
// Empty "<B></B>" and "<P></P>" pairs.
std::string removeEmptyElements(std::string_view text);
void removeEmptyElements(std::string& text, TextWork& work);

}  // namespace trimora::markup
