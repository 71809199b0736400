/*
 * Judges a typed label in three steps, and the first that applies decides: nothing typed, a
 * character that may not stand in a label, then a match with the labels already in the menu.
 */
#include "webfolders/WebFolderLabels.h"

#include "app/GlobalThings.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::webfolders {

bool refusedInLabel(unsigned char c) {
  static constexpr std::string_view kRefused = "[]{}&?()#%/\\";
  return kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

LabelVerdict checkLabel(std::string_view typed, const std::vector<std::string>& labels,
                        bool caseSensitive) {
  LabelVerdict v;
  if (typed.empty()) {
    v.kind = LabelVerdict::Kind::Empty;
    return v;
  }
  // LabelOK also fails a label that trims to nothing, so typing only blanks ends here as
  // BadCharacter, not as Empty.
  bool refused = !LabelOK(typed);  // what would break the stored row
  for (unsigned char c : typed) refused = refused || refusedInLabel(c);
  if (refused) {
    v.kind = LabelVerdict::Kind::BadCharacter;
    v.message =
        "The display name may only contain alphanumeric characters, spaces, periods, underscores "
        "and hyphens.";
    v.explanation = "Currently the name is \"" + std::string(typed) + "\".";
    v.button = "OK";
    v.icon = 1;
    return v;
  }
  // One text with a label per line, so that a single search covers every row.
  std::string list;
  for (const std::string& label : labels) {
    if (!list.empty()) list.push_back('\n');
    list += label;
  }
  const std::string key = GlobalThings::ReplaceSpecialCharacters(typed);
  // Both sides pass through the same replacement, so they are compared in one form; a result above
  // 0 means found.
  if (GlobalThings::FindWholeWord(GlobalThings::ReplaceSpecialCharacters(list), key, caseSensitive) > 0) {
    v.kind = LabelVerdict::Kind::Exists;
    v.message = "The name \"" + std::string(typed) + "\" exists already.";
    v.button = "Cancel";
    v.icon = 0;
  }
  return v;
}

}  // namespace trimora::webfolders
