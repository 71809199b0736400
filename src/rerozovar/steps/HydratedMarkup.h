#pragma once
// Markup that a page's own scripts read. A page rendered on the server by
// a component framework is taken over in the browser by that framework's
// script ("hydrated"): the script walks the elements, texts and comments
// the server wrote, node by node, and expects every one where the server
// put it. The comments that mark where a fragment, a condition or a lazily
// loaded part begins and ends are no notes for people; a white space text
// between two elements is a node it counts. Take any of them away and the
// script finds a different page: it reports a mismatch, renders parts
// twice, or gives up on the page.

#include <string_view>

namespace trimora::markup {

// Whether a page's scripts read the comment `comment` (from its "<!--"
// through its "-->" or "--!>"): one token without a blank (a framework's
// marker such as "$s", "r.1", "/frsh:island", a hash it names a part by:
// people write words apart), a comment that holds no letter or digit
// (markers of punctuation, and such a comment says nothing to a reader
// anyway), a framework's marker that holds blanks ("lit-part x", "qv ",
// "M_*5 a"), or a binding that a client-side library reads from a comment
// ("<!-- ko if: x -->", "<!-- /ko -->", "<!-- directive: name -->").
bool scriptReadsComment(std::string_view comment);

// Whether the page (its whole text, scripts included) was rendered on the
// server for a framework's script to take over: it holds a framework's
// marker comments (React's blank only between two texts, where React puts
// it), the attributes (as attribute names) or the root element a framework
// renders into, or the data a framework hands its script. Its markup then
// keeps every byte. Linear in the length of the page.
bool markupIsHydrated(std::string_view page);

}  // namespace trimora::markup
