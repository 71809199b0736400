// PHP (and Lasso, applet contents): strings, heredocs and nowdocs, and the
// three comment forms.

#include "rerozovar/minify/LexerCore.h"

namespace trimora::minify::lex {

namespace {

bool isNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}
bool isNameByte(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// A heredoc or nowdoc at i ("<<<"): "<<<", blanks, the name (in double
// quotes, single quotes for a nowdoc, or bare) and a line end. It ends on
// the first line that holds, after blanks, the name not followed by more
// of a name, as the PHP interpreter reads it: "?>" and comment openers in
// it are text. Its lines, the indentation of the closing name included
// (the interpreter takes it off every line), are string; i moves past the
// closing name. False when it is not one or never ends.
bool Lexer::hereDocument(std::size_t& i, std::size_t end) {
  std::size_t j = i + 3;
  while (j < end && isBlank(s_[j])) ++j;
  const char quote = j < end && (s_[j] == '"' || s_[j] == '\'') ? s_[j++] : '\0';
  const std::size_t nameAt = j;
  if (j >= end || !isNameStart(s_[j])) return fail();
  while (j < end && isNameByte(s_[j])) ++j;
  const std::string_view name = s_.substr(nameAt, j - nameAt);
  if (quote && (j >= end || s_[j++] != quote)) return fail();
  if (j >= end || !isLineEnd(s_[j])) return fail();
  const std::size_t body = j;
  std::size_t lineEnd = j;
  while (lineEnd < end) {
    std::size_t k = lineEnd + (s_[lineEnd] == '\r' && lineEnd + 1 < end && s_[lineEnd + 1] == '\n' ? 2 : 1);
    while (k < end && isBlank(s_[k])) ++k;
    const std::size_t after = k + name.size();
    if (after <= end && s_.compare(k, name.size(), name) == 0 &&
        (after == end || !isNameByte(s_[after]))) {
      fill(body, k, kString);
      i = after;
      return true;
    }
    lineEnd = k;
    while (lineEnd < end && !isLineEnd(s_[lineEnd])) ++lineEnd;
  }
  return fail();
}

std::size_t Lexer::php(std::size_t i, std::size_t end, std::string_view stop) {
  while (i < end && ok_) {
    char c = s_[i];
    if (!stop.empty() && at(i, stop)) return i;
    char n = i + 1 < end ? s_[i + 1] : '\0';
    if (c == '\'' || c == '"' || c == '`') {
      if (!quoted(i, end, true)) return end;
      continue;
    }
    if (c == '#' || (c == '/' && n == '/')) {
      std::size_t e = lineEndOrStop(i, end, "?>");
      addComment(i, e, c == '#' ? Comment::Hash : Comment::Slash);
      i = e;
      continue;
    }
    if (c == '/' && n == '*') {
      if (!blockComment(i, end)) break;
      continue;
    }
    if (at(i, "<<<")) {
      if (!hereDocument(i, end)) return end;
      continue;
    }
    ++i;
  }
  return i;
}

}  // namespace trimora::minify::lex
