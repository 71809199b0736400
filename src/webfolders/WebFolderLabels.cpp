#include "webfolders/WebFolderLabels.h"

#include "app/GlobalThings.h"

namespace trimora::webfolders {

bool refusedInLabel(unsigned char c) {
  static constexpr std::string_view kRefused = "[]{}&?()#%/\\|";
  return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

LabelVerdict checkLabel(std::string_view typed, const std::vector<std::string>& labels,
                        bool caseSensitive) {
  LabelVerdict v;
  if (typed.empty()) {
    v.kind = LabelVerdict::Kind::Empty;
    return v;
  }
  for (unsigned char c : typed)
    if (refusedInLabel(c)) {
      v.kind = LabelVerdict::Kind::BadCharacter;
      v.message =
          "The display name may only contain alphanumeric characters, spaces, periods, underscores "
          "and hyphens.";
      v.explanation = "Currently the name is \"" + std::string(typed) + "\".";
      v.button = "OK";
      v.icon = 1;
      return v;
    }
  std::string list;
  for (const std::string& label : labels) {
    if (!list.empty()) list.push_back('\n');
    list += label;
  }
  const std::string key = GlobalThings::ReplaceSpecialCharacters(typed);
  if (GlobalThings::FindWholeWord(GlobalThings::ReplaceSpecialCharacters(list), key, caseSensitive) > 0) {
    v.kind = LabelVerdict::Kind::Exists;
    v.message = "The name \"" + std::string(typed) + "\" exists already.";
    v.button = "Cancel";
    v.icon = 0;
  }
  return v;
}

}  // namespace trimora::webfolders
