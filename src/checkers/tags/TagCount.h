#pragma once
// The unbalanced-tag count of the tag checker: opening and closing tags
// counted over the page in three passes, one log message for every tag name
// or delimiter pair whose counts differ.
//
//  * tag-name pass: the names of the HTML list (70) or the XHTML list (84),
//    counted without regard to letter case over the separated page, in list
//    order, each name counting only the tags no earlier name has taken (so
//    BLINK, BIG, ... stand before B). Void elements are hidden first
//    (prepareCheckStor).
//  * server-delimiter pass: "<?" / "?>", then "<%" / "%>", over the page
//    before separation; a closer counts only with an opener of its own
//    still open, so a "?>" or "%>" of text ("&lt;%@ page %>" in a listing,
//    a percentage "width=33%>") is no delimiter.
//  * block-tag pass, only on pages holding "/>" or "<\/": the seven names of
//    protected blocks, lower case only, over the page before separation.
//
// In both tag passes a start tag that ends with "/>" (outside its quoted
// values, and outside a tag written into one: title="<x:label name="y" />")
// is complete and counts neither way, so a page written with "<br />" keeps
// its rows about the tags it leaves open; the end tag of a void element
// ("</br>", "</param>") closes nothing; "<\/name", an end
// tag escaped in script text, closes only what that script text opened
// (document.write('<script src=a.js><\/script>')), never the script that
// holds it (var end = "<\/script>";).
//
// Tags inside the protected blocks (separation cut them out) are not
// counted, except that those a preformatted block leaves open or closes
// pair with the tags of the markup around it.
//
// Messages (N: the difference, three blanks before a number below 10):
//   " Found " N " incomplete <b>  </b> tag pair"          tag names
//   " Found " N " incomplete <?php  ?> tag pairs"         "<?" pair with "<?php" on the page
//   " Found " N " incomplete <?  ?> tag pair", "<%  %>"   other delimiter pairs
//   " Found " N " incomplete <script  </script tag pair"  block tags

#include <string>
#include <string_view>
#include <vector>

namespace trimora::tags {

// The constant lists, comma-separated, in lower case.
std::string allTags();   // 70 names, HTML pages
std::string allTagsX();  // 84 names, XHTML pages
std::string sepTags();   // 7 names of protected blocks

// A copy of text in which the "<" of the void-like elements (area, base,
// body, /body, br, col, em, frame, hr, img, input, isindex, link, /link,
// meta, param, spacer; all-lower-case and all-upper-case forms, and every
// longer name they begin, except colgroup, embed and frameset) is form feed.
std::string prepareCheckStor(std::string_view text);

struct TagCountInput {
  std::string_view unseparated;  // the page before separation (line ends as CR)
  std::string_view separated;    // the page with its protected blocks cut out
  std::string_view pageName;
  bool allCodeXHTML = false;
  // Separation could not tell a block from the markup, so code stands in
  // the separated text: it is counted as text, with no tag read whole.
  bool corrupt = false;
  // The stores of the cut-out blocks that are markup (preformatted text),
  // as separation left them. Their tags give no row of their own; a tag the
  // page's markup leaves without its partner pairs with one that these
  // blocks leave open or close ("<pre><code>x</pre></code>").
  std::vector<std::string_view> markupBlocks = {};
};

// Called with (value, maximum) while the tag-name pass goes through its list.
using TagCountProgress = void (*)(void* context, long value, long maximum);

struct TagCountResult {
  bool isX = false;                   // counted with the XHTML list
  long listSize = 0;                  // 70 or 84
  long namesChecked = 0;              // after the reductions (P, and seven more off .htm pages)
  std::vector<std::string> messages;  // in row order
};

// The XHTML test of the count: the 150 bytes from the first "!DOCTYPE"
// (or the first 150) name XHTML, the separated page holds "xmlns" (other
// than in an svg or math start tag, which HTML pages write too), the page
// name holds ".xml", or allCodeXHTML.
bool isXhtmlPage(std::string_view separated, std::string_view pageName, bool allCodeXHTML);

TagCountResult countUnbalancedTags(const TagCountInput& input,
                                   TagCountProgress progress = nullptr,
                                   void* progressContext = nullptr);

}  // namespace trimora::tags
