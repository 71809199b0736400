// JavaScript (and CFScript, JScript): strings, templates, regular-expression
// literals and comments.

#include "rerozovar/minify/LexerCore.h"
#include "text/Charset.h"

namespace trimora::minify::lex {

namespace {

bool isIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

// Words after which a "/" starts a regular expression, not a division.
bool keywordBeforeRegex(std::string_view w) {
  static constexpr std::string_view words[] = {"return", "typeof", "instanceof", "in",    "of",
                                               "new",    "delete", "void",       "throw", "case",
                                               "do",     "else",   "yield",      "await"};
  if (w.size() < 2 || w.size() > 10) return false;
  for (std::string_view k : words)
    if (w == k) return true;
  return false;
}

// Words whose parenthesised head is followed by a statement, which may
// begin with a regular expression: "if (a) /b/.test(c)".
bool headKeyword(std::string_view w) {
  return w == "if" || w == "for" || w == "while" || w == "with";
}

// The blanks and line ends of scripts beyond ASCII, in UTF-8: the
// no-break space, U+1680, U+2000 to U+200A, U+202F, U+205F, the ideographic
// space and U+FEFF are blanks; the line and paragraph separators (U+2028,
// U+2029) are line ends. The length of the one at i, wholly before end, or 0.
std::size_t wideBlankLength(std::string_view s, std::size_t i, std::size_t end, bool& lineEnd) {
  const auto u = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  lineEnd = false;
  if (i + 1 < end && u(0) == 0xC2 && u(1) == 0xA0) return 2;
  if (i + 2 >= end) return 0;
  const unsigned a = u(0), b = u(1), c = u(2);
  if (a == 0xE2 && b == 0x80 && (c == 0xA8 || c == 0xA9)) {
    lineEnd = true;
    return 3;
  }
  const bool blank = (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xAF)) ||
                     (a == 0xE2 && b == 0x81 && c == 0x9F) || (a == 0xE1 && b == 0x9A && c == 0x80) ||
                     (a == 0xE3 && b == 0x80 && c == 0x80) || (a == 0xEF && b == 0xBB && c == 0xBF);
  return blank ? 3 : 0;
}

}  // namespace

// Those bytes only mean blanks and line ends in a UTF-8 text; in a
// two-byte set the same bytes may be halves of other characters, and the
// script is read as before: beyond ASCII, every byte is a word's.
std::size_t Lexer::jsWideBlankAt(std::size_t i, std::size_t end, bool& lineEnd) {
  lineEnd = false;
  if (static_cast<unsigned char>(s_[i]) < 0xC2) return 0;
  const std::size_t n = wideBlankLength(s_, i, end, lineEnd);
  if (n == 0) return 0;
  if (utf8_ == Utf8::Unknown) utf8_ = text::isValidUtf8(s_) ? Utf8::Yes : Utf8::No;
  if (utf8_ == Utf8::Yes) return n;
  lineEnd = false;
  return 0;
}

// A line comment stops before a line or paragraph separator: the code
// after one on the same line is code.
std::size_t Lexer::jsLineEndOrStop(std::size_t i, std::size_t end, std::string_view stop) {
  std::size_t j = i;
  bool lineEnd = false;
  while (j < end && !isLineEnd(s_[j]) && !(!stop.empty() && at(j, stop))) {
    if (s_[j] == '\xE2' && jsWideBlankAt(j, end, lineEnd) && lineEnd) return j;
    ++j;
  }
  return j;
}

// The end of the word at i: its bytes up to a blank beyond ASCII.
std::size_t Lexer::jsWordEnd(std::size_t i, std::size_t end) {
  bool lineEnd = false;
  while (i < end && isIdentByte(s_[i]) && !(s_[i] & 0x80 && jsWideBlankAt(i, end, lineEnd))) ++i;
  return i;
}

// Lexes from i up to end, or up to `stop` in code, or, inside a template
// expression, up to its closing brace (whose position is returned).
std::size_t Lexer::js(std::size_t i, std::size_t end, bool templateExpr, std::string_view stop) {
  enum Prev { RegexOk, Value };
  Prev prev = RegexOk;
  bool lineStart = true;
  // After a "/" that did not close as a regular expression, no other "/"
  // up to the line end can (in valid code); remembering it keeps a line
  // full of slashes linear.
  std::size_t noRegexBefore = 0;
  int depth = 0;
  // For each open "(": whether it opened the head of an if, for, while or
  // with; the ")" that closes such a head is followed by a statement.
  std::vector<bool> parens;
  bool headWord = false;  // the last token was such a keyword (not a property name)
  char lastByte = '\0';  // the last byte of the last token
  while (i < end && ok_) {
    unsigned char c = s_[i];
    if (!stop.empty() && at(i, stop)) return i;
    if (isLineEnd(c)) {
      lineStart = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    bool wideLineEnd = false;
    if (const std::size_t n = c >= 0xC2 ? jsWideBlankAt(i, end, wideLineEnd) : 0) {
      if (wideLineEnd) lineStart = true;
      i += n;
      continue;
    }
    bool wasLineStart = lineStart;
    lineStart = false;
    char n = i + 1 < end ? s_[i + 1] : '\0';
    if (c == '/' && n == '/') {
      std::size_t e = jsLineEndOrStop(i, end, stop);
      addComment(i, e, Comment::Slash);
      i = e;
      continue;
    }
    if (c == '/' && n == '*') {
      lineStart = wasLineStart;
      if (!blockComment(i, end)) break;
      continue;
    }
    if ((c == '<' && at(i, "<!--")) || (c == '-' && wasLineStart && at(i, "-->"))) {
      std::size_t e = jsLineEndOrStop(i, end, stop);
      addComment(i, e, Comment::Html);
      i = e;
      continue;
    }
    if (c == '\'' || c == '"') {
      if (!quoted(i, end, false)) return end;
      prev = Value;
      continue;
    }
    if ((c == '{' || c == '<') && templateTag(i, end)) {
      prev = Value;
      lastByte = '}';
      continue;
    }
    if (c == '`') {
      i = templateLiteral(i, end, stop);
      prev = Value;
      continue;
    }
    if (c == '/' && prev == RegexOk && i >= noRegexBefore) {
      std::size_t j = i + 1;
      bool inClass = false, found = false;
      while (j < end && !isLineEnd(s_[j])) {
        char d = s_[j];
        if (d == '\\') {
          if (j + 1 < end && isLineEnd(s_[j + 1])) break;
          j += 2;
          continue;
        }
        if (d == '[') inClass = true;
        else if (d == ']') inClass = false;
        else if (d == '/' && !inClass) {
          found = true;
          break;
        }
        ++j;
      }
      if (!found) noRegexBefore = j;
      if (found) {
        fill(i + 1, j, kString);
        i = jsWordEnd(j + 1, end);
        prev = Value;
        continue;
      }
    }
    if (isIdentByte(c)) {
      const std::size_t j = jsWordEnd(i, end);
      const std::string_view w = s_.substr(i, j - i);
      // "export default" and "class A extends" take an expression, which
      // may be a regular expression; "o.default" is a property.
      const bool expressionAfter = lastByte != '.' && (w == "default" || w == "extends");
      prev = (keywordBeforeRegex(w) || expressionAfter) ? RegexOk : Value;
      // "for await (...)" is a statement head too.
      headWord = lastByte != '.' && (headKeyword(w) || (headWord && w == "await"));
      lastByte = s_[j - 1];
      i = j;
      continue;
    }
    if (templateExpr) {
      if (c == '{') ++depth;
      else if (c == '}') {
        if (depth == 0) return i;
        --depth;
      }
    }
    prev = (c == ')' || c == ']') ? Value : RegexOk;
    if (c == '{') braceAt(i, end);
    if (c == '(') {
      parens.push_back(headWord);
    } else if (c == ')' && !parens.empty()) {
      if (parens.back()) prev = RegexOk;
      parens.pop_back();
    }
    headWord = false;
    lastByte = static_cast<char>(c);
    ++i;
  }
  if (templateExpr) fail();
  return i;
}

std::size_t Lexer::templateLiteral(std::size_t i, std::size_t end, std::string_view stop) {
  std::size_t keep = comments_.size();
  std::size_t j = i + 1;
  while (j < end) {
    char d = s_[j];
    if (d == '\\') {
      j += 2;
      continue;
    }
    if (d == '`') {
      comments_.resize(keep);  // nothing inside a template is a comment of its own
      fill(i + 1, j, kString);
      return j + 1;
    }
    if (d == '$' && j + 1 < end && s_[j + 1] == '{') {
      std::size_t k = js(j + 2, end, true, stop);
      if (!ok_) return end;
      j = k + 1;
      continue;
    }
    ++j;
  }
  fail();
  return end;
}

}  // namespace trimora::minify::lex
