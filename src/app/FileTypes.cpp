/*
 * Holds the table of file types and answers whether a file name fits a filter. A filter is split
 * at ";" into entry names, each is looked up in the table, and the extensions found are compared
 * with the name's ending.
 */
#include "app/FileTypes.h"

#include <array>

#include "text/Text.h"

namespace trimora::FileTypes {

namespace {
constexpr std::array<FileType, 6> kTypes = {{
    {"text/html",
     ".htm;.html;.shtm;.shtml;.spm;.spml;.stm;.stml;.php;.js;.jsp;.asp;.vbs;.las;.lasso;.cfm;"
     ".cfml;.cfc;.csp;.css;.xml;.tpl",
     "TEXT", "????"},
    {"text/plain", ".asc;.ascii;.log;.text;.txt", "TEXT", "ttxt"},
    {"special/any", "", "????", "????"},
    {"any", "", "", ""},
    {"image/jpeg", ".jpg;.jpeg;.jpe;.jfif;.jif", "JPEG", ""},
    {"image/png", ".png", "PNGf", ""},
}};

// Calls f for each field between semicolons and skips empty ones, so "a;;b" yields "a" and "b".
// After the last field start lies past the end, which stops the loop.
template <typename F>
void eachField(std::string_view s, F&& f) {
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t semi = s.find(';', start);
    if (semi == std::string_view::npos) semi = s.size();
    if (semi > start) f(s.substr(start, semi - start));
    start = semi + 1;
  }
}
}  // namespace

std::span<const FileType> all() { return kTypes; }

// The name must match exactly, letter case included; the pointer leads into the constant table and
// stays valid.
const FileType* byName(std::string_view name) {
  for (const auto& t : kTypes)
    if (t.Name == name) return &t;
  return nullptr;
}

std::vector<std::string> extensionsOf(std::string_view filter, bool* any) {
  std::vector<std::string> out;
  bool admitsAll = false;
  eachField(filter, [&](std::string_view name) {
    const FileType* t = byName(name);
    // Unknown names add nothing, so a filter made only of them matches no file.
    if (!t) return;
    if (t->Extensions.empty()) admitsAll = true;
    eachField(t->Extensions, [&](std::string_view ext) { out.emplace_back(ext); });
  });
  if (any) *any = admitsAll;
  // One entry that admits everything outweighs the others, whatever their order.
  if (admitsAll) out.clear();
  return out;
}

bool matches(std::string_view filter, std::string_view fileName) {
  bool any = false;
  const auto exts = extensionsOf(filter, &any);
  if (any) return true;
  // The dot stays in the compared part because the table's extensions carry theirs.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  for (const auto& e : exts)
    if (text::equalsCI(fileName.substr(dot), e)) return true;
  return false;
}

}  // namespace trimora::FileTypes
