/*
 * Tells the kind of a file from its name alone, without opening it. extensionOf cuts out the final
 * extension in lower case, and nameHas and the two image tests compare that result, each with its
 * own stack buffer.
 */
#include "rerozovar/PageKinds.h"

#include <initializer_list>

#include "text/Text.h"

namespace trimora::PageKinds {

// The result usually points into the caller's buffer, so it must not be used after that buffer is
// gone or refilled.
std::string_view extensionOf(std::string_view name, char (&buffer)[16]) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = name.substr(dot + 1);
  // Trailing blanks are not part of the extension.
  while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\t')) ext.remove_suffix(1);
  // Sixteen bytes or more would overrun the buffer; "?" equals none of the extensions compared
  // below.
  if (ext.size() >= sizeof buffer) return "?";  // longer than any extension we know
  for (std::size_t i = 0; i < ext.size(); ++i) buffer[i] = text::lowerAscii(ext[i]);
  return {buffer, ext.size()};
}

namespace {

bool isOneOf(std::string_view ext, std::initializer_list<std::string_view> list) {
  for (std::string_view e : list)
    if (ext == e) return true;
  return false;
}

// substr clamps the count, so a string shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool digitsOnly(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool nameHas(std::string_view pageName, std::string_view kind) {
  char buf[16];
  const std::string_view ext = extensionOf(pageName, buf);
  const std::string k = text::toLowerAscii(kind);
  if (k == ".js") return ext == "js";
  if (k == ".vbs") return ext == "vbs";
  if (k == ".css") return ext == "css";
  // "php" leaves an empty rest, which digitsOnly accepts; "php5" leaves "5" and passes, "phps"
  // leaves "s" and fails. The prefix test must come first, since substr(3) throws on a shorter
  // extension.
  if (k == ".php") return startsWith(ext, "php") && digitsOnly(ext.substr(3));
  if (k == ".asp") return ext == "asp" || ext == "aspx";
  if (k == ".las") return ext == "las" || ext == "lasso";
  if (k == ".htm") return ext == "htm" || ext == "html";
  if (k == ".cf") return isOneOf(ext, {"cfm", "cfml", "cfc"});
  if (k == ".png") return ext == "png";
  // Unlike isJPEGName, these spellings don't stand for each other: ".jpg" does not match
  // "photo.jpeg".
  if (k == ".jpg" || k == ".jpeg" || k == ".jpe" || k == ".jfif" || k == ".jif")
    return ext == k.substr(1);
  return text::contains(pageName, kind);
}

bool isJPEGName(std::string_view pageName) {
  char buf[16];
  return isOneOf(extensionOf(pageName, buf), {"jpg", "jpeg", "jpe", "jfif", "jif"});
}

bool isPNGName(std::string_view pageName) {
  char buf[16];
  return extensionOf(pageName, buf) == "png";
}

}  // namespace trimora::PageKinds
