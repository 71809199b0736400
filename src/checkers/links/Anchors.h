#pragma once
// Whether a named place exists in a page: the name and id attribute forms
// "name=" / "id=" followed by the name in double or single quotes, or
// unquoted and followed by ">" or white space. A form
// counts wherever it stands in the text (uid="a" holds the id form of a),
// with the value as written or with its character references read.
//
// An AnchorIndex reads the text once, in time linear in its length, and
// answers every later question without reading it again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::links {

class AnchorIndex {
 public:
  explicit AnchorIndex(std::string_view text);
  // attr is "name=", "NAME=", "id=" or "ID=" spelt exactly (exact) or in any case.
  bool has(std::string_view attr, std::string_view value, bool exact) const;

 private:
  // The keys, one after another in keys_, each list sorted by the key's
  // hash: a page's names take a few blocks of memory, not one or two
  // each, so a run that keeps many pages' names makes and frees them
  // quickly, and a page of a million names sorts them in a moment.
  struct Key {
    std::size_t hash, offset, size;
  };
  std::string_view key(Key k) const { return std::string_view(keys_).substr(k.offset, k.size); }
  bool holds(const std::vector<Key>& keys, std::string_view wanted) const;

  std::string keys_;
  std::vector<Key> exact_;    // the attribute as spelt + value
  std::vector<Key> anyCase_;  // "name=" or "id=" + lower-case value
};

// The part of a fragment that names an element: all of it before a
// fragment directive (":~:text=..." marks a text to be shown, no element).
std::string_view elementFragment(std::string_view fragment);

// In-page test for a link that begins with "#", on the page's prepared
// text. True when the link is fine. "#", "#grid" and "#top" are never
// broken, nor is one that names no element ("#:~:text=hello") or a
// missing name that holds a ".". With caseSensitive the forms must match
// letter for letter (the NAME= and ID= spellings count too).
bool inPageAnchorFine(const AnchorIndex& page, std::string_view link, bool caseSensitive);

// Test in a target page whose text has had its spacing around "="
// normalised; letter case is ignored. A fragment that names no element
// is fine, and so are "top" (any case) and the empty one: a browser shows
// the top of the page for them.
bool targetAnchorFine(const AnchorIndex& target, std::string_view name);

// In both tests a name of two numbers joined by "-" that no element of the
// page bears ("#88-90", as a source listing's links name the lines of a
// definition) names the lines from the one to the other, and is there when
// the page names both lines; a place named so ("2019-2020") is that place.

// The page that a page sends the browser on to at once (a meta element
// http-equiv="refresh" content="0; URL=..." in its head, as a manual's
// pages left behind by a move are written), when it is one of the same
// site named by a relative path: that path, without query or anchor.
// Nothing otherwise. The text's spacing around "=" is normalised.
std::optional<std::string> forwardedTo(std::string_view text);

}  // namespace trimora::links
