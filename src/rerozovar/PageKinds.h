#pragma once
// What kind of file a page is, from its name. A name is tested for a kind
// such as ".js" or ".php": the code kinds and the image kinds go by the
// name's final extension, so "photo.jpg.htm" is a page, "data.json" and
// "page.jsp" are no scripts, and "menu.css.php" is PHP. Where a kind covers
// a family of extensions it takes all of them (".php" takes .php3 to .php5,
// ".asp" takes .aspx, ".htm" takes .html, ".cf" takes .cfm and .cfc).
// ".tpl" and any kind not listed here are found anywhere in the name, so
// "node.tpl.php" is a template. Letter case never matters.

#include <string_view>

namespace trimora::PageKinds {

// The name's final extension without the dot, lower case; "" for none.
std::string_view extensionOf(std::string_view name, char (&buffer)[16]);

// True when the page name is of the given kind (".js", ".vbs", ".css",
// ".php", ".asp", ".las", ".htm", ".cf", ".tpl", ".png", ".jpg", ...).
bool nameHas(std::string_view pageName, std::string_view kind);

// JPEG (.jpg .jpeg .jpe .jfif .jif) and PNG images, by final extension.
bool isJPEGName(std::string_view pageName);
bool isPNGName(std::string_view pageName);
inline bool isImageName(std::string_view pageName) {
  return isJPEGName(pageName) || isPNGName(pageName);
}

}  // namespace trimora::PageKinds
