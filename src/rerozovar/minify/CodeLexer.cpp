#include "rerozovar/minify/CodeLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "text/Text.h"

namespace trimora::minify {

namespace {

bool isIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

bool isCssIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c >= 0x80;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Words after which a "/" starts a regular expression, not a division.
bool keywordBeforeRegex(std::string_view w) {
  static const char* const words[] = {"return", "typeof", "instanceof", "in",    "of",
                                      "new",    "delete", "void",       "throw", "case",
                                      "do",     "else",   "yield",      "await"};
  for (const char* k : words)
    if (w == k) return true;
  return false;
}

class Lexer {
 public:
  Lexer(std::string_view s, Lexed& out) : s_(s), mask_(out.mask), comments_(out.comments) {}

  bool ok() const { return ok_; }
  void reset() { ok_ = true; }

  void fill(std::size_t a, std::size_t b, char k) {
    if (b > a) std::memset(&mask_[a], k, b - a);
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

  // ---- JavaScript (and CFScript, JScript) ----
  // Lexes from i up to end, or up to `stop` in code, or, inside a template
  // expression, up to its closing brace (whose position is returned).
  std::size_t js(std::size_t i, std::size_t end, bool templateExpr, std::string_view stop) {
    enum Prev { RegexOk, Value };
    Prev prev = RegexOk;
    bool lineStart = true;
    // After a "/" that did not close as a regular expression, no other "/"
    // up to the line end can (in valid code); remembering it keeps a line
    // full of slashes linear.
    std::size_t noRegexBefore = 0;
    int depth = 0;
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
      bool wasLineStart = lineStart;
      lineStart = false;
      char n = i + 1 < end ? s_[i + 1] : '\0';
      if (c == '/' && n == '/') {
        std::size_t e = lineEndOrStop(i, end, stop);
        addComment(i, e, Comment::Slash);
        i = e;
        continue;
      }
      if (c == '/' && n == '*') {
        lineStart = wasLineStart;
        if (!blockComment(i, end)) break;
        continue;
      }
      if (at(i, "<!--") || (wasLineStart && at(i, "-->"))) {
        std::size_t e = lineEndOrStop(i, end, stop);
        addComment(i, e, Comment::Html);
        i = e;
        continue;
      }
      if (c == '\'' || c == '"') {
        if (!quoted(i, end, false)) return end;
        prev = Value;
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
          i = j + 1;
          while (i < end && isIdentByte(s_[i])) ++i;
          prev = Value;
          continue;
        }
      }
      if (isIdentByte(c)) {
        std::size_t j = i;
        while (j < end && isIdentByte(s_[j])) ++j;
        prev = keywordBeforeRegex(s_.substr(i, j - i)) ? RegexOk : Value;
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
      ++i;
    }
    if (templateExpr) fail();
    return i;
  }

  std::size_t templateLiteral(std::size_t i, std::size_t end, std::string_view stop) {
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

  // ---- VBScript (ASP and script blocks) ----
  std::size_t vbs(std::size_t i, std::size_t end, std::string_view stop) {
    while (i < end && ok_) {
      char c = s_[i];
      if (!stop.empty() && at(i, stop)) return i;
      if (c == '"') {
        std::size_t j = i + 1;
        for (;;) {
          if (j >= end || isLineEnd(s_[j])) return fail(), end;
          if (s_[j] == '"') {
            if (j + 1 < end && s_[j + 1] == '"') {
              j += 2;
              continue;
            }
            break;
          }
          ++j;
        }
        fill(i + 1, j, kString);
        i = j + 1;
        continue;
      }
      if (c == '\'') {
        std::size_t e = lineEndOrStop(i, end, stop);
        addComment(i, e, Comment::Quote);
        i = e;
        continue;
      }
      ++i;
    }
    return i;
  }

  // ---- PHP (and Lasso, applet contents) ----
  std::size_t php(std::size_t i, std::size_t end, std::string_view stop) {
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

  // ---- CSS ----
  // Custom-property values (scripts read them as text) and the arguments of
  // functions not known to take any spacing are marked as literals, so no
  // pass changes them.
  std::size_t css(std::size_t i, std::size_t end) {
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
      if (!isCssSpace(c)) last = c;
      ++i;
    }
    return i;
  }

  static bool isCssSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || isLineEnd(c); }

  // Where a custom property's value that starts at `from` ends: at the ";"
  // or "}" that closes its declaration, outside brackets, strings and
  // comments.
  std::size_t declarationEnd(std::size_t from, std::size_t end) const {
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
  static bool spacingFreeFunction(std::string_view w) {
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
  std::size_t closingParen(std::size_t open, std::size_t end) {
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

  std::size_t lang(Lang l, std::size_t i, std::size_t end, std::string_view stop) {
    switch (l) {
      case Lang::JS: return js(i, end, false, stop);
      case Lang::VBS: return vbs(i, end, stop);
      case Lang::PHP: return php(i, end, stop);
      case Lang::CSS: return css(i, end);
    }
    return end;
  }

  // Markup with server code between opener and closer: only the code is lexed.
  void regions(Lang l, std::size_t i, std::size_t end, std::string_view opener,
               std::string_view closer) {
    while (i < end && ok_) {
      std::size_t p = s_.find(opener, i);
      if (p == std::string_view::npos || p >= end) {
        fill(i, end, kInert);
        return;
      }
      fill(i, p + opener.size(), kInert);
      std::size_t q = lang(l, p + opener.size(), end, closer);
      if (q >= end) return;
      std::size_t qe = std::min(end, q + closer.size());
      fill(q, qe, kInert);
      i = qe;
    }
  }

 private:
  std::string_view s_;
  std::string& mask_;
  std::vector<Comment>& comments_;
  bool ok_ = true;
};

bool nameHas(std::string_view name, std::string_view ext) { return text::contains(name, ext); }

struct Plan {
  Plan(Lang l = Lang::JS, bool r = false, std::string_view o = {}, std::string_view c = {})
      : lang(l), regions(r), opener(o), closer(c) {}
  Lang lang;
  bool regions;  // markup around <? ?> or <% %>
  std::string_view opener, closer;
};

Plan planForPage(std::string_view text, Role role, std::string_view pageName) {
  auto asp = [&] {
    Plan p{text::contains(text, "jscript") || text::contains(text, "javascript") ? Lang::JS
                                                                                 : Lang::VBS,
           true, "<%", "%>"};
    return p;
  };
  if (nameHas(pageName, ".css")) return {Lang::CSS};
  if (nameHas(pageName, ".vbs")) return {Lang::VBS};
  if (nameHas(pageName, ".js")) return {Lang::JS};
  if (nameHas(pageName, ".php") || nameHas(pageName, ".las")) return {Lang::PHP, true, "<?", "?>"};
  if (nameHas(pageName, ".asp")) return asp();
  switch (role) {
    case Role::Style: return {Lang::CSS};
    case Role::Server: return {Lang::PHP, true, "<?", "?>"};
    default: return {Lang::JS};
  }
}

}  // namespace

std::size_t markerLengthAt(std::string_view t, std::size_t pos) {
  static constexpr std::string_view kLead = "<^7@q3";
  if (t.substr(pos, kLead.size()) != kLead) return 0;
  std::size_t i = pos + kLead.size();
  for (int k = 0; k < 6; ++k, ++i)
    if (i >= t.size() || t[i] < 'a' || t[i] > 'z') return 0;
  if (i < t.size() && t[i] == '\x06') ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  return i - pos;
}

Lexed lexCode(std::string_view s, Role role, std::string_view pageName) {
  Lexed out;
  out.mask.assign(s.size(), kCode);
  Lexer lx(s, out);
  const Plan pagePlan = planForPage(s, role, pageName);
  const bool aspJs = text::contains(s, "jscript") || text::contains(s, "javascript");

  std::size_t a = 0;
  while (a <= s.size()) {
    // The block runs up to the next store marker.
    std::size_t b = a, mlen = 0;
    for (;;) {
      b = s.find("<^7@q3", b);
      if (b == std::string_view::npos) {
        b = s.size();
        break;
      }
      if ((mlen = markerLengthAt(s, b)) != 0) break;
      ++b;
    }

    // A block may begin with the rest of its start tag: that head decides
    // the language and is left alone.
    Plan plan = pagePlan;
    std::size_t start = a;
    if (a < b && (s[a] == '?' || s[a] == '%')) {
      plan = s[a] == '?' ? Plan{Lang::PHP} : Plan{aspJs ? Lang::JS : Lang::VBS};
      start = a + 1;
      if (start < b && (s[start] == '\x06' || s[start] == '\x05')) ++start;
    } else if (a < b && std::isalpha(static_cast<unsigned char>(s[a]))) {
      std::size_t j = a;
      while (j < b && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      std::string tag = text::toLowerAscii(s.substr(a, j - a));
      if (tag == "script" || tag == "style" || tag == "cfscript" || tag == "server" ||
          tag == "applet") {
        std::size_t gt = j;
        while (gt < b && s[gt] != '>' && !isLineEnd(s[gt])) ++gt;
        if (gt < b && s[gt] == '>') {
          std::string_view head = s.substr(a, gt + 1 - a);
          if (tag == "style") plan = {Lang::CSS};
          else if (tag == "applet") plan = {Lang::PHP};
          else if (text::contains(head, "vbscript")) plan = {Lang::VBS};
          else if (text::contains(head, "\"php\"")) plan = {Lang::PHP};
          else plan = {Lang::JS};
          start = gt + 1;
        }
      }
    }

    std::size_t keep = out.comments.size();
    lx.fill(a, start, kInert);
    if (plan.regions && text::containsBytes(s.substr(start, b - start), plan.opener))
      lx.regions(plan.lang, start, b, plan.opener, plan.closer);
    else
      lx.lang(plan.lang, start, b, {});
    if (!lx.ok()) {
      // Could not read this block safely: leave every byte of it alone.
      lx.fill(a, b, kInert);
      out.comments.resize(keep);
      lx.reset();
    }

    if (b >= s.size()) break;
    lx.fill(b, b + mlen, kInert);
    a = b + mlen;
  }
  return out;
}

}  // namespace trimora::minify
