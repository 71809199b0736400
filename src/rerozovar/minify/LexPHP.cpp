// PHP (and Lasso, applet contents): strings and the three comment forms.

#include "rerozovar/minify/LexerCore.h"

namespace trimora::minify::lex {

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
    if (at(i, "<<<")) return fail(), end;  // heredoc: not worth the risk
    ++i;
  }
  return i;
}

}  // namespace trimora::minify::lex
