#pragma once
// The code minifiers of the page optimizer. Each takes code whose lines end
// with CR (a page's protected block store, or a whole script, style or
// server page), the page's file name, and the settings snapshot, and returns
// the smaller code. They never fail and keep no state.
//
// They work as fixed sequences of literal passes, but every pass skips the
// inside of string, template and regular-expression literals and comments
// (found by a small lexer per language), so the result means what the
// original meant; a block the lexer cannot read is left as it was.

#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace trimora::OptimizeModule {

// JavaScript, VBScript and CFScript: script and cfscript stores, .js and .vbs pages.
std::string OptimizeScript(std::string_view code, std::string_view pageName,
                           const Settings& settings);

// PHP, ASP and Lasso: server, applet, PHP and ASP stores, .php, .asp and .las pages.
std::string OptimizePHP(std::string_view code, std::string_view pageName,
                        const Settings& settings);

// Comment removal for every store kind and for whole script, style and server pages.
// inXhtml: the code is a block of a page taken as XHTML, where the comments
// that wrap a script or style in a CDATA section ("//<![CDATA[" ... "//]]>",
// "/*<![CDATA[*/" ... "/*]]>*/") keep the page well-formed XML: they stay.
std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& settings, bool inXhtml);
std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& settings);

// PHP pages, at the end: "#" CR "#" CR (two empty hash comments) taken out
// where both "#" open comments of the code; the same bytes in a string or
// in the page's markup stay. True when the code changed.
bool RemoveEmptyHashCommentPairs(std::string& code, std::string_view pageName);

// Style sheets: the style store and .css pages.
std::string OptimizeCSS(std::string_view code, std::string_view pageName,
                        const Settings& settings);

}  // namespace trimora::OptimizeModule
