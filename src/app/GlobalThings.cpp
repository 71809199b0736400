/*
 * Gathers small helpers that keep no state: log names, user names, word search and the test of a
 * file name against the allowed extensions. ThisFileOK and ThisFileNameOK both end in
 * hasAllowedExtension, which tries the rows one by one through rowAdmits; a single extension is
 * left to FileKinds, a double one is compared here.
 */
#include "app/GlobalThings.h"

#include "app/FileKinds.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "text/Text.h"

namespace trimora::GlobalThings {

std::string DefineLogType(int functionIndex) {
  switch (functionIndex) {
    case 0: return "RerozovarLog";
    case 1: return "TagCheckerLog";
    case 2: return "LinkCheckerLog";
    default: return {};
  }
}

std::string NormalizeUserName(std::string_view systemName) {
  std::string name(systemName.empty() ? std::string_view("unknown") : systemName);
  name = std::string(text::trim(name));
  // One character, counted as UTF-8 characters rather than bytes.
  std::size_t chars = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a lone "é" of
  // two bytes counts as one and becomes "é.".
  for (unsigned char c : name)
    if ((c & 0xC0) != 0x80) ++chars;
  if (chars == 1) name.push_back('.');
  return name;
}

std::string GetUserName(bool shortName) {
  return NormalizeUserName(shortName ? platform::userShortName() : platform::userLongName());
}

int FindWholeWord(std::string_view text, std::string_view word, bool caseSensitive) {
  return text::findWholeWord(text, word, caseSensitive);
}

int FindWholeWordForLinks(std::string_view text, std::string_view word, bool linkCheckingCase) {
  return text::findWholeWord(text, word, linkCheckingCase);
}

namespace {

// A row names a kind (".htm", ".php", ".aspx"), or two extensions
// (".tar.gz") to be found at the name's end.
bool rowAdmits(std::string_view name, std::string_view row) {
  if (!row.empty() && row.front() == '.') row.remove_prefix(1);
  // An empty row, or one of just ".", admits nothing.
  if (row.empty()) return false;
  if (row.find('.') == std::string_view::npos) return FileKinds::nameHas(name, row);
  const std::string_view ext = FileKinds::lastExtension(name);
  const std::size_t last = name.rfind('.');
  // A dot at position 0 has nothing before it, and last - 1 would wrap round to the largest value.
  if (ext.empty() || last == 0) return false;
  // For "site.tar.gz" last is 8 and before is 4, so the six characters from position 5, "tar.gz",
  // are compared with the row. Using the length of ext leaves out trailing blanks.
  const std::size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos) return false;
  // The field before the extension, ".", the extension.
  return text::equalsCI(name.substr(before + 1, last + 1 + ext.size() - (before + 1)), row);
}

bool hasAllowedExtension(std::string_view name, const std::vector<std::string>& extensions) {
  for (const auto& row : extensions)
    if (rowAdmits(name, row)) return true;
  return false;
}

}  // namespace

bool ThisFileNameOK(std::string_view name, const std::vector<std::string>& extensions) {
  if (text::equalsCI(name, "Trimora Preferences")) return false;
  return hasAllowedExtension(name, extensions);
}

// Only the base name is judged, so dots in folder names play no part.
bool ThisFileOK(std::string_view path, const std::vector<std::string>& extensions) {
  if (path.empty()) return false;
  return hasAllowedExtension(platform::baseName(path), extensions);
}

// Works byte by byte and keeps the length. The listed characters are all ASCII, so the bytes of
// other UTF-8 characters stay as they are. Different names can give the same result: "a-b" and
// "a.b" both become "axb".
std::string ReplaceSpecialCharacters(std::string_view in) {
  static constexpr std::string_view kSpecial = "%/\\:; ._-@~#*?'+!()[]{}|$<>=^`,\"";
  std::string out(in);
  for (char& c : out)
    if (kSpecial.find(c) != std::string_view::npos) c = 'x';
  return out;
}

}  // namespace trimora::GlobalThings
