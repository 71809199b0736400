#pragma once
// The rules of "Apply Custom Label": which typed labels the current web
// folder's row may take. A label is for display only: the row keeps its
// path, and the web folder's name, duplicate and records stay as they are.

#include <string>
#include <string_view>
#include <vector>

namespace trimora::webfolders {

struct LabelVerdict {
  enum class Kind {
    Accepted,
    Empty,         // nothing typed: nothing happens
    BadCharacter,  // a character a label may not hold
    Exists,        // another row (or this one) has this label already
  };
  Kind kind = Kind::Accepted;
  // What the user is told (BadCharacter, Exists).
  std::string message;
  std::string explanation;
  std::string button;
  int icon = 0;
  bool accepted() const { return kind == Kind::Accepted; }
};

// True for one of the twelve characters a typed label may not hold: "[",
// "]", "{", "}", "&", "?", "(", ")", "#", "%", "/" and "\". A label that
// would break its stored row (LabelOK) is refused with the same message.
bool refusedInLabel(unsigned char c);

// Judges the typed label (taken exactly as typed, blanks kept) against the
// labels of every menu row, the current one's included. Two labels that
// differ only in blanks or punctuation count as the same; letter case
// counts only with caseSensitive (the CaseSensitive setting).
LabelVerdict checkLabel(std::string_view typed, const std::vector<std::string>& labels,
                        bool caseSensitive);

}  // namespace trimora::webfolders
