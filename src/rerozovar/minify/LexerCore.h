#pragma once
// The lexer behind lexCode (CodeLexer.h): what every language shares here,
// each language's own rules in a file of its own (LexJS.cpp, LexVBS.cpp,
// LexPHP.cpp, LexCSS.cpp).

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "rerozovar/minify/CodeLexer.h"
#include "text/Text.h"

namespace trimora::minify::lex {

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

class Lexer {
 public:
  Lexer(std::string_view s, Lexed& out) : s_(s), mask_(out.mask), comments_(out.comments) {}
  // A lexer that only finds where code ends: it marks nothing.
  explicit Lexer(std::string_view s)
      : s_(s), mask_(own_.mask), comments_(own_.comments), marks_(false) {}

  bool ok() const { return ok_; }
  void reset() { ok_ = true; }

  void fill(std::size_t a, std::size_t b, char k) {
    if (marks_ && b > a) std::memset(&mask_[a], k, b - a);
  }

  bool at(std::size_t i, std::string_view w) const { return s_.substr(i, w.size()) == w; }

  std::size_t lineEndOrStop(std::size_t i, std::size_t end, std::string_view stop) const {
    std::size_t j = i;
    while (j < end && !isLineEnd(s_[j]) && !(!stop.empty() && at(j, stop))) ++j;
    return j;
  }

  void addComment(std::size_t a, std::size_t b, Comment::Kind k) {
    comments_.push_back({a, b, k});
    fill(a, b, kComment);
  }

  // Block comment from i ("/*"); false when it never closes.
  bool blockComment(std::size_t& i, std::size_t end) {
    std::size_t e = s_.find("*/", i + 2);
    if (e == std::string_view::npos || e + 2 > end) return fail();
    addComment(i, e + 2, Comment::Block);
    i = e + 2;
    return true;
  }

  bool fail() {
    ok_ = false;
    return false;
  }

  // A literal quoted by s_[i], marked as string; i moves past its closing
  // quote. A literal that runs to end, or (unless it may span lines) to a
  // line end, cannot be read.
  bool quoted(std::size_t& i, std::size_t end, bool spansLines) {
    const char q = s_[i];
    std::size_t j = i + 1;
    while (j < end && s_[j] != q) {
      if (!spansLines && isLineEnd(s_[j])) return fail();
      j += (s_[j] == '\\') ? 2 : 1;
    }
    if (j >= end) return fail();
    fill(i + 1, j, kString);
    i = j + 1;
    return true;
  }

  // A statement "{% ... %}", an output tag "{{ ... }}" or a "<% ... %>" of
  // a server-side template engine at i, before end: it is the engine's
  // code, read by blanks, so it is marked inert and i moves past it. False
  // when i starts none of them or it does not close.
  bool templateTag(std::size_t& i, std::size_t end) {
    if (i + 2 >= end) return false;
    const char a = s_[i], b = s_[i + 1];
    text::NextFind* closer = nullptr;
    if (a == '<' && b == '%') {
      closer = &percentClose_;
    } else if (a == '{' && b == '%' && s_[i + 2] != '>') {  // "{%>": a brace, then "%>"
      closer = &statementClose_;
    } else if (a == '{' && b == '{') {
      closer = &outputClose_;
    }
    if (!closer) return false;
    const std::size_t close = closer->in(s_, i + 2);
    if (close == std::string_view::npos || close + 2 > end) return false;
    // A brace of the code before it keeps a blank between them: "{{{" or
    // "{{%" would open another tag than the one written.
    if (a == '{') {
      std::size_t k = i;
      while (k > 0 && (s_[k - 1] == ' ' || s_[k - 1] == '\t' || isLineEnd(s_[k - 1]))) --k;
      if (k < i && k > 0 && s_[k - 1] == '{') fill(i - 1, i, kInert);
    }
    fill(i, close + 2, kInert);
    i = close + 2;
    return true;
  }

  // A template page's engine reads a "{" that a blank follows as a brace of
  // the page, any other as the start of one of its tags: there the blank
  // after a code brace of a script or style is marked inert, so that no
  // pass takes it away.
  void keepBlankAfterBrace(bool on) { keepBlankAfterBrace_ = on; }
  void braceAt(std::size_t i, std::size_t end) {
    if (!keepBlankAfterBrace_ || i + 1 >= end) return;
    const char c = s_[i + 1];
    if (c == ' ' || c == '\t' || isLineEnd(static_cast<unsigned char>(c))) fill(i + 1, i + 2, kInert);
  }

  // Each language lexes from i up to end, or up to `stop` in code, and
  // returns where it stopped.
  std::size_t js(std::size_t i, std::size_t end, bool templateExpr, std::string_view stop);
  std::size_t vbs(std::size_t i, std::size_t end, std::string_view stop);
  std::size_t php(std::size_t i, std::size_t end, std::string_view stop);
  std::size_t css(std::size_t i, std::size_t end);
  std::size_t lang(Lang l, std::size_t i, std::size_t end, std::string_view stop);
  // Markup with server code between opener and closer: only the code is lexed.
  void regions(Lang l, std::size_t i, std::size_t end, std::string_view opener,
               std::string_view closer);

 private:
  bool hereDocument(std::size_t& i, std::size_t end);
  std::size_t templateLiteral(std::size_t i, std::size_t end, std::string_view stop);
  std::size_t jsLineEndOrStop(std::size_t i, std::size_t end, std::string_view stop);
  std::size_t jsWideBlankAt(std::size_t i, std::size_t end, bool& lineEnd);
  std::size_t jsWordEnd(std::size_t i, std::size_t end);
  static bool isCssSpace(char c);
  std::size_t declarationEnd(std::size_t from, std::size_t end) const;
  static bool spacingFreeFunction(std::string_view w);
  std::size_t closingParen(std::size_t open, std::size_t end);

  // The closers of the template tags, found as the lexer moves on.
  text::NextFind statementClose_{"%}"}, outputClose_{"}}"}, percentClose_{"%>"};

  std::string_view s_;
  Lexed own_;  // what a lexer that marks nothing collects
  std::string& mask_;
  std::vector<Comment>& comments_;
  bool marks_ = true;
  bool ok_ = true;
  bool keepBlankAfterBrace_ = false;
  enum class Utf8 { Unknown, Yes, No } utf8_ = Utf8::Unknown;  // whether s_ is valid UTF-8
};

}  // namespace trimora::minify::lex
