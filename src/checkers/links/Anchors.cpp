#include "checkers/links/Anchors.h"

#include <string>

#include "text/Text.h"

namespace trimora::links {

namespace {

bool endsUnquoted(char c) { return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// attr + value in any of its written forms.
bool hasForm(std::string_view text, std::string_view attr, std::string_view value, bool exact) {
  auto findFrom = [&](std::string_view needle, std::size_t from) {
    return exact ? text::findBytes(text, needle, from) : text::find(text, needle, from);
  };
  for (const char q : {'"', '\''}) {
    std::string quoted(attr);
    quoted += q;
    quoted += value;
    quoted += q;
    if (findFrom(quoted, 0) != text::npos) return true;
  }
  const std::string bare = std::string(attr) + std::string(value);
  for (std::size_t p = findFrom(bare, 0); p != text::npos; p = findFrom(bare, p + 1)) {
    const std::size_t end = p + bare.size();
    if (end < text.size() && endsUnquoted(text[end])) return true;
  }
  return false;
}

}  // namespace

bool inPageAnchorFine(std::string_view page, std::string_view link, bool caseSensitive) {
  if (link.size() < 2 || text::equalsCI(link, "#grid")) return true;
  const std::string_view a = link.substr(1);
  if (caseSensitive) {
    if (hasForm(page, "name=", a, true) || hasForm(page, "NAME=", a, true)) return true;
  } else if (hasForm(page, "name=", a, false)) {
    return true;
  }
  if (text::equalsCI(link, "#top")) return true;
  if (hasForm(page, "id=", a, caseSensitive)) return true;
  return text::containsBytes(link, ".");
}

bool targetAnchorFine(std::string_view target, std::string_view name) {
  return hasForm(target, "name=", name, false) || hasForm(target, "id=", name, false);
}

}  // namespace trimora::links
