// VBScript (ASP and script blocks): strings and quote comments.

#include "rerozovar/minify/LexerCore.h"

namespace trimora::minify::lex {

std::size_t Lexer::vbs(std::size_t i, std::size_t end, std::string_view stop) {
  while (i < end && ok_) {
    char c = s_[i];
    if (!stop.empty() && at(i, stop)) return i;
    if (c == '"') {
      std::size_t j = i + 1;
      for (;;) {
        // A literal must close on its own line; failing clears ok_, so the returned end alone
        // doesn't mean success.
        if (j >= end || isLineEnd(s_[j])) return fail(), end;
        if (s_[j] == '"') {
          // A doubled quote is text: in "a""b" j goes from 2 to 4 and the literal closes at 5.
          if (j + 1 < end && s_[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // The quotes themselves stay code.
      fill(i + 1, j, kString);
      i = j + 1;
      continue;
    }
    if (c == '\'') {
      // Halts before stop too, so the next turn returns there.
      std::size_t e = lineEndOrStop(i, end, stop);
      addComment(i, e, Comment::Quote);
      i = e;
      continue;
    }
    ++i;
  }
  return i;
}

}  // namespace trimora::minify::lex
