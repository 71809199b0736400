#pragma once
// Code text with its lexer mask, and the literal passes the minifiers are
// made of. A pass matches only where every byte it reads is code, so it
// never reaches into a literal, a comment or an inert part. Every pass is
// one left-to-right scan that does not rescan what it put in.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "rerozovar/minify/CodeLexer.h"

namespace trimora::minify {

inline constexpr char CR = '\r';

struct MaskedText {
  std::string s;
  std::string m;  // one CodeLexer mask byte per byte of s

  bool isCode(std::size_t i) const { return i < s.size() && m[i] == kCode; }
  bool codeAt(std::size_t i, char c) const { return isCode(i) && s[i] == c; }
};

MaskedText makeMasked(std::string_view code, Role role, std::string_view pageName);

// Extra test a match must pass: (text, position of the match).
using MatchGuard = std::function<bool(const MaskedText&, std::size_t)>;

// Replace every code occurrence of `from` by `to`; returns whether one was replaced.
bool replaceAll(MaskedText& t, std::string_view from, std::string_view to,
                const MatchGuard& guard = {}, bool ignoreCase = false);

// Tabs, as the minifiers' first step: with allTabs every code tab goes (a
// run of tabs between two visible bytes becomes one blank, so that words do
// not run together); else with removeSpace each run of tabs becomes one tab.
void passTabs(MaskedText& t, bool allTabs, bool removeSpace);

// Runs of code blanks. A run right after a line break goes (a line holding
// only blanks goes with its line break); a run next to one of the listed
// bytes becomes one blank (script) or goes (style).
enum class BlankFlavor { Script, Style, StylePhp };
void passBlankRuns(MaskedText& t, BlankFlavor flavor);

// k closing braces on lines of their own joined, for k = 8 down to 2.
void passJoinBraces(MaskedText& t);

// Positions whose next code "{", ";" or "}" is "{": a selector or at-rule prelude.
std::string selectorContext(const MaskedText& t);

// Two blanks never go from between "+" and "+" ("a + +b" is not "a++b").
bool notBetweenPlusSigns(const MaskedText& t, std::size_t pos, std::size_t blank);

}  // namespace trimora::minify
