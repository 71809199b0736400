/*
 * Decides a file's kind from its name alone, without opening the file. lastExtension isolates the
 * text after the last dot, nameHas compares it with a kind or a family of extensions, and the
 * broader questions about code, server pages and markup documents are built from these two.
 */
#include "app/FileKinds.h"

#include <initializer_list>

#include "text/Text.h"

namespace trimora::FileKinds {

// "Page.HTM " gives "HTM": trailing spaces and tabs go, but letter case stays, so callers must
// compare without regard to it.
std::string_view lastExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = name.substr(dot + 1);
  while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\t')) ext.remove_suffix(1);
  return ext;
}

namespace {

bool isOneOf(std::string_view ext, std::initializer_list<std::string_view> list) {
  for (std::string_view e : list)
    if (text::equalsCI(ext, e)) return true;
  return false;
}

// "php" followed by digits only ("php", "php3", "php5").
bool isPhpExtension(std::string_view ext) {
  if (ext.size() < 3 || !text::equalsCI(ext.substr(0, 3), "php")) return false;
  for (char c : ext.substr(3))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool nameHas(std::string_view name, std::string_view kind) {
  if (!kind.empty() && kind.front() == '.') kind.remove_prefix(1);
  // Must come before the last extension is looked at, or "node.tpl.php" would count as PHP only.
  if (text::equalsCI(kind, "tpl")) return text::contains(name, ".tpl");
  const std::string_view ext = lastExtension(name);
  if (ext.empty()) return false;
  if (text::equalsCI(kind, "php")) return isPhpExtension(ext);
  if (text::equalsCI(kind, "asp")) return isOneOf(ext, {"asp", "aspx"});
  if (text::equalsCI(kind, "las")) return isOneOf(ext, {"las", "lasso"});
  if (text::equalsCI(kind, "htm")) return isOneOf(ext, {"htm", "html"});
  if (text::equalsCI(kind, "cf")) return isOneOf(ext, {"cfm", "cfml", "cfc"});
  if (text::equalsCI(kind, "spm")) return isOneOf(ext, {"spm", "spml"});
  return text::equalsCI(ext, kind);
}

bool isJPEGName(std::string_view name) {
  return isOneOf(lastExtension(name), {"jpg", "jpeg", "jpe", "jfif", "jif"});
}

bool isPNGName(std::string_view name) { return text::equalsCI(lastExtension(name), "png"); }

bool isScriptOrStyleName(std::string_view name) {
  return nameHas(name, ".js") || nameHas(name, ".vbs") || nameHas(name, ".css");
}

bool isCodeName(std::string_view name) {
  return isScriptOrStyleName(name) || nameHas(name, ".php") || nameHas(name, ".asp") ||
         nameHas(name, ".las");
}

bool isServerPageName(std::string_view name) {
  return nameHas(name, ".php") || nameHas(name, ".phtml") || nameHas(name, ".inc") ||
         nameHas(name, ".asp");
}

// The loop covers the kinds that nameHas widens to families; the list after it holds extensions
// that are compared whole, such as "shtml", which "htm" does not include.
bool isMarkupDocumentName(std::string_view name) {
  for (const std::string_view kind : {".htm", ".php", ".asp", ".las", ".cf", ".spm", ".tpl"})
    if (nameHas(name, kind)) return true;
  return isOneOf(lastExtension(name), {"shtm", "shtml", "stm", "stml", "xhtml", "xht", "xml", "svg",
                                       "phtml", "inc", "jsp", "csp"});
}

}  // namespace trimora::FileKinds
