/*
 * Derives a search text for the editor from a log row and words the messages for searches that
 * fail. The guess runs the row's result through a chain of string rewrites, where later ones start
 * from what earlier ones left, so their order matters. The notices quote the search text as it was
 * given. Nothing is kept between calls.
 */
#include "editor/EditorSearch.h"

#include "text/Text.h"

namespace trimora::editor {

namespace {

// The block openers a tag checker's row names as "<x  </x" (two blanks),
// reduced to their opening part.
constexpr std::pair<const char*, const char*> kBlockPairs[] = {
    {"<%  %", "<%"},
    {"<?  ?", "<?"},
    {"<?php  ?", "<?php"},
    {"<server  </server", "<server"},
    {"<script  </script", "<script"},
    {"<applet  </applet", "<applet"},
    {"<pre  </pre", "<pre"},
    {"<noop  </noop", "<noop"},
    {"<cfscript  </cfscript", "<cfscript"},
    {"<style  </style", "<style"},
};

constexpr std::size_t kGuessLength = 32;

// The first n characters of a UTF-8 text.
std::string_view firstChars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < s.size() && chars < n; ++chars) {
    // Takes a lead byte, then its continuation bytes (10xxxxxx), so the cut never falls inside a
    // character: "é" is two bytes but counts once.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::string searchGuess(int functionIndex, bool addAltAttributesToOpt, bool hasRow,
                        std::string_view rowResult, std::string_view currentString) {
  if (functionIndex == 0) return addAltAttributesToOpt ? "\"\"" : std::string(currentString);
  if (functionIndex != 1 || !hasRow) return std::string(currentString);

  const std::string_view r = rowResult;
  std::string s(currentString);
  // Only a fallback: a "<" found in the row replaces this value below.
  if (text::contains(r, "img") || text::contains(r, "width")) s = "<img";
  const std::size_t lt = r.find('<');
  if (lt != std::string_view::npos) {
    // Up to 32 characters from the first "<", up to the tag's ">".
    const std::string_view t = firstChars(r.substr(lt), kGuessLength);
    const std::string_view u = t.substr(0, t.find('>'));
    s = std::string(u.substr(1)) + ">";
  }
  // Putting "<" in front also drops the last character, which takes off the ">" added above: a row
  // with "<b> tag" gives "b>" and then "<b". An empty text becomes "<".
  if (s.empty() || s.front() != '<') s = "<" + s.substr(0, s.empty() ? 0 : s.size() - 1);
  s = text::replaceFirstBytes(s, " tag pair", "");
  // Shortens a pair to its opener and leaves the text around it: "<script  </script" becomes
  // "<script".
  for (const auto& [pair, opener] : kBlockPairs) s = text::replaceFirst(s, pair, opener);
  return s;
}

SearchNotice notFoundNotice(std::string_view find, bool customSearch) {
  SearchNotice n{quoted(find) + " not found.", {}};
  if (customSearch) return n;
  const std::string spaceHint =
      "In some cases you must replace any space character in the search term with " +
      quoted("%20") + ".";
  if (!find.empty() && find.front() == '<')
    n.explanation =
        "If you don't find the Begin Tag that starts with '<' then check if you can find the End "
        "Tag that ends with '>'.\n" +
        spaceHint;
  else
    n.explanation = spaceHint;
  return n;
}

SearchNotice noMoreNotice(std::string_view find) {
  return {"No more occurrences of " + quoted(find) + " were found.", {}};
}

}  // namespace trimora::editor
