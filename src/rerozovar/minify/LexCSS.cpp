// CSS: strings, comments, custom-property values and function arguments.

#include "text/Text.h"

#include "rerozovar/minify/LexerCore.h"

namespace trimora::minify::lex {

namespace {

bool isCssIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c >= 0x80;
}

}  // namespace

// Custom-property values (scripts read them as text) and the arguments of
// functions not known to take any spacing are marked as literals, so no
// pass changes them.
std::size_t Lexer::css(std::size_t i, std::size_t end) {
  char last = '\0';  // the last code byte that is not white space
  while (i < end && ok_) {
    char c = s_[i];
    if (c == '\'' || c == '"') {
      if (!quoted(i, end, false)) return end;
      last = c;
      continue;
    }
    if (c == '/' && i + 1 < end && s_[i + 1] == '*') {
      if (!blockComment(i, end)) break;
      continue;
    }
    if ((c == '{' || c == '<') && templateTag(i, end)) {
      last = 'a';
      continue;
    }
    if (c == '\\') {
      // An escaped byte belongs to a name and is no punctuation: in
      // ".a\: .b" the blank after it still parts two selectors.
      const std::size_t e = i + 2 < end ? i + 2 : end;
      fill(i, e, kString);
      last = 'a';
      i = e;
      continue;
    }
    if (isCssIdentByte(c)) {
      std::size_t j = i;
      while (j < end && isCssIdentByte(s_[j])) ++j;
      if (at(i, "--") && (last == '\0' || last == '{' || last == ';')) {
        std::size_t k = j;
        while (k < end && isCssSpace(s_[k])) ++k;
        if (k < end && s_[k] == ':') {
          const std::size_t e = declarationEnd(k + 1, end);
          fill(k + 1, e, kString);
          i = e;
          last = ':';
          continue;
        }
      }
      if (j < end && s_[j] == '(') {
        std::string w = text::toLowerAscii(s_.substr(i, j - i));
        if (w == "url") {
          std::size_t k = j + 1;
          while (k < end && (s_[k] == ' ' || s_[k] == '\t' || isLineEnd(s_[k]))) ++k;
          if (k < end && s_[k] != '"' && s_[k] != '\'') {
            std::size_t e = s_.find(')', k);
            if (e == std::string_view::npos || e >= end) return fail(), end;
            fill(j + 1, e, kString);
            i = e;
            continue;
          }
        } else if (!spacingFreeFunction(w)) {
          std::size_t e = closingParen(j, end);
          if (!ok_) return end;
          fill(j + 1, e, kString);
          i = e;
          continue;
        }
      }
      i = j;
      last = s_[j - 1];
      continue;
    }
    if (c == '{') braceAt(i, end);
    if (!isCssSpace(c)) last = c;
    ++i;
  }
  return i;
}

bool Lexer::isCssSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || isLineEnd(c); }

// Where a custom property's value that starts at `from` ends: at the ";"
// or "}" that closes its declaration, outside brackets, strings and
// comments.
std::size_t Lexer::declarationEnd(std::size_t from, std::size_t end) const {
  int depth = 0;
  for (std::size_t k = from; k < end; ++k) {
    const char d = s_[k];
    if (d == '"' || d == '\'') {
      std::size_t q = k + 1;
      while (q < end && s_[q] != d && !isLineEnd(s_[q])) q += (s_[q] == '\\') ? 2 : 1;
      k = q < end ? q : end - 1;
    } else if (d == '/' && k + 1 < end && s_[k + 1] == '*') {
      const std::size_t e = s_.find("*/", k + 2);
      if (e == std::string_view::npos || e + 2 > end) return end;
      k = e + 1;
    } else if (d == '(' || d == '[' || d == '{') {
      ++depth;
    } else if (d == ')' || d == ']' || (d == '}' && depth > 0)) {
      if (depth > 0) --depth;
    } else if ((d == ';' || d == '}') && depth == 0) {
      return k;
    }
  }
  return end;
}

// Functions whose arguments mean the same with or without the blanks the
// passes remove (after commas, around brackets); vendor prefixes aside.
bool Lexer::spacingFreeFunction(std::string_view w) {
  for (std::string_view prefix : {"-webkit-", "-moz-", "-ms-", "-o-"})
    if (w.substr(0, prefix.size()) == prefix) w.remove_prefix(prefix.size());
  static constexpr std::string_view kNames[] = {
      "rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch",
      "linear-gradient", "radial-gradient", "conic-gradient", "repeating-linear-gradient",
      "repeating-radial-gradient", "repeating-conic-gradient", "translate", "translatex",
      "translatey", "translatez", "translate3d", "scale", "scalex", "scaley", "scalez",
      "scale3d", "rotate", "rotatex", "rotatey", "rotatez", "rotate3d", "skew", "skewx",
      "skewy", "matrix", "matrix3d", "perspective", "cubic-bezier", "steps", "rect",
      "local", "format", "blur", "brightness", "contrast", "drop-shadow", "grayscale",
      "hue-rotate", "invert", "opacity", "saturate", "sepia", "minmax", "repeat"};
  for (std::string_view n : kNames)
    if (w == n) return true;
  return false;
}

// Position of the ")" that closes the "(" at open, skipping nested
// parentheses and strings.
std::size_t Lexer::closingParen(std::size_t open, std::size_t end) {
  int depth = 0;
  for (std::size_t k = open; k < end; ++k) {
    char d = s_[k];
    if (d == '"' || d == '\'') {
      std::size_t j = k + 1;
      while (j < end && s_[j] != d) j += (s_[j] == '\\') ? 2 : 1;
      k = j;
      continue;
    }
    if (d == '(') ++depth;
    else if (d == ')' && --depth == 0) return k;
  }
  fail();
  return end;
}

}  // namespace trimora::minify::lex
