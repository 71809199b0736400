#pragma once
// Small helpers shared by every part of the program: log names, the user's
// name, whole-word search, and the tests that decide which files are
// handled. They take the settings they need as arguments, so a job calls
// them with its own snapshot.

#include <string>
#include <string_view>
#include <vector>

namespace trimora::GlobalThings {

// The history log's file name of a function: "RerozovarLog",
// "TagCheckerLog", "LinkCheckerLog" for 0, 1, 2; "" for any other value.
std::string DefineLogType(int functionIndex);

// The name messages give the preferences window.
inline std::string Prefs() { return "Preferences"; }

// The user's short (account) or long (full) name: "unknown" when the system
// gives none, blanks trimmed, and "." appended to a one-character name.
std::string GetUserName(bool shortName);
// The same rules applied to a name the system gave.
std::string NormalizeUserName(std::string_view systemName);

// 1-based position of the first whole-word occurrence of word in text, 0
// for none. FindWholeWord takes the exclusion list's "Case sensitive" flag,
// FindWholeWordForLinks the link checker's letter-case flag.
int FindWholeWord(std::string_view text, std::string_view word, bool caseSensitive);
int FindWholeWordForLinks(std::string_view text, std::string_view word, bool linkCheckingCase);

// True when the file is of the kind of one of the allowed extensions (rows
// such as ".htm"), as FileKinds judges a kind by the name's last
// extension: ".php" admits "old.php3", ".asp" admits "default.aspx" and
// ".htm" admits "index.html", while ".js" admits neither "data.json" nor
// "page.jsp" and ".htm" not "page.htm.bak". A row of two extensions
// (".tar.gz") is matched against the name's last two. A name without "."
// has no extension. An empty path (no file) never passes.
bool ThisFileOK(std::string_view path, const std::vector<std::string>& extensions);
// The same for a bare name; the preferences file's own name never passes.
bool ThisFileNameOK(std::string_view name, const std::vector<std::string>& extensions);

// The text with each of the 32 common punctuation characters (and the
// blank) replaced by "x".
std::string ReplaceSpecialCharacters(std::string_view text);

}  // namespace trimora::GlobalThings
