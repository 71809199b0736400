#pragma once
// What kind a file is, from its name: the one answer that the walks, the
// page optimizer, the checkers, the duplicate jobs and the log views all
// ask for. A kind goes by the name's last extension, the one the File
// Extensions list is matched against (GlobalThings::ThisFileOK), so
// "photo.jpg.htm" is a page, "jquery.pngFix.js" a script, "data.json" and
// "page.jsp" no scripts, and "menu.css.php" is PHP. Where a kind covers a
// family of extensions it takes all of them (".php" takes .php3 to .php5,
// ".asp" takes .aspx, ".htm" takes .html, ".cf" takes .cfm, .cfml and .cfc,
// ".las" takes .lasso, ".spm" takes .spml). Only ".tpl" is found anywhere
// in the name, so "node.tpl.php" is a template (and PHP). Letter case never
// matters; blanks after the extension are not part of it.

#include <string_view>

namespace trimora::FileKinds {

// The text after the name's last "." (trailing blanks dropped), as
// written; "" for a name without ".".
std::string_view lastExtension(std::string_view name);

// True when the name is of the given kind (".js", ".vbs", ".css", ".php",
// ".asp", ".jsp", ".las", ".htm", ".cf", ".spm", ".tpl", ".png", ".jpg",
// ...). Any other kind is the last extension itself.
bool nameHas(std::string_view name, std::string_view kind);

// JPEG (.jpg .jpeg .jpe .jfif .jif) and PNG images.
bool isJPEGName(std::string_view name);
bool isPNGName(std::string_view name);
inline bool isImageName(std::string_view name) { return isJPEGName(name) || isPNGName(name); }

// A script or style sheet by its name (.js .vbs .css).
bool isScriptOrStyleName(std::string_view name);

// A script, style sheet or server-code file by its name (.js .vbs .css
// .php .asp .las): such a file is code unless its text shows markup.
bool isCodeName(std::string_view name);

// A server page of the PHP or ASP family (.php, .php3 ... , the view
// scripts and included parts .phtml and .inc, .asp, .aspx):
// one byte it prints before the page's headers breaks every page that
// includes it.
bool isServerPageName(std::string_view name);

// A document whose "#name" fragment names one of its elements, by its
// name: a page of the HTML family (.htm .html .shtm .shtml .stm .stml
// .xhtml .xht), an XML or SVG document, or a server page that writes one
// (.php and its family, .phtml, .inc, .asp, .aspx, .jsp, .las, .lasso,
// .cfm .cfml .cfc, .csp, .spm .spml, .tpl). Not a PDF, a picture, a video,
// a text, a script or a style sheet, whose fragments name a page, a time,
// a text or nothing. A name without an extension is none of them either:
// what its file holds decides.
bool isMarkupDocumentName(std::string_view name);

}  // namespace trimora::FileKinds
