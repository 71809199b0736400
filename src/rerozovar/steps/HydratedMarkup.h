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
// through its "-->"): a marker a framework writes for its script, a
// comment that holds no letter or digit (markers are of punctuation, and
// such a comment says nothing to a reader anyway), a hash a framework
// names a part by, or a containerless binding of a view library
// ("<!-- ko if: x -->", "<!-- /ko -->").
bool scriptReadsComment(std::string_view comment);

// Whether the page (its whole text, scripts included) was rendered on the
// server for a framework's script to take over: it holds a framework's
// marker comments, the attributes or the root element a framework renders
// into, or the data a framework hands its script. Its markup then keeps
// every byte. Linear in the length of the page.
bool markupIsHydrated(std::string_view page);

}  // namespace trimora::markup
